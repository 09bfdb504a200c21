/*
 * Shows the accounts as a card of rows and turns button presses into calls on the handlers given
 * at construction; it changes no account itself. A new set of rows replaces the old widgets
 * entirely, and building a row also records its outer layout in rowLayouts_. Those layouts are
 * then turned side by side or stacked to suit the panel's width, after each rebuild and on each
 * resize. The recorded pointers own nothing, so the list must match the rows on screen.
 */
#include "screens/account/account_list_panel.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace qm {

namespace {

QLabel* chip(const QString& text, const QString& tone, const QString& name)
{
    auto* label = ui::makeLabel(text, QStringLiteral("badge"));
    ui::setStyleRole(label, "tone", tone);
    label->setObjectName(name);
    return label;
}

} // namespace

// The handlers are called without a check, so each one must be set: calling an empty std::function
// throws std::bad_function_call.
AccountListPanel::AccountListPanel(Handlers handlers, QWidget* parent)
    : QFrame(parent), handlers_(std::move(handlers))
{
    setObjectName(QStringLiteral("accountListPanel"));
    ui::setStyleRole(this, "role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(ui::makeLabel(QStringLiteral("Your Accounts"), QStringLiteral("heading")));
    auto* intro =
        ui::makeLabel(QStringLiteral("Track personal, prop challenge, and funded accounts side by side. "
                                     "The editor below edits the active account."),
                      QStringLiteral("muted"));
    intro->setWordWrap(true);
    titles->addWidget(intro);
    head->addLayout(titles, 1);
    // The button has no text yet; setRows gives it its wording and decides whether it shows.
    toggle_ = ui::makeButton({}, QStringLiteral("ghost"));
    toggle_->setObjectName(QStringLiteral("toggleArchivedAccounts"));
    connect(toggle_, &QPushButton::clicked, this, [this] { handlers_.toggleArchived(); });
    head->addWidget(toggle_, 0, Qt::AlignTop);
    auto* add = ui::makeButton(QStringLiteral("+ New Account"), QStringLiteral("secondary"));
    add->setObjectName(QStringLiteral("newAccountButton"));
    connect(add, &QPushButton::clicked, this, [this] { handlers_.newAccount(); });
    head->addWidget(add, 0, Qt::AlignTop);
    layout->addLayout(head);

    // The rows get a layout of their own, so setRows can empty it without touching the heading
    // above or the note below.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    layout->addLayout(rows_);

    auto* note = ui::makeLabel(
        QStringLiteral(
            "Archiving hides an account from daily switching without deleting anything - its trades "
            "stay in your journal, backups, and exports. For a prop-firm reset, archive the old "
            "challenge and create a new account."),
        QStringLiteral("faint"));
    note->setWordWrap(true);
    layout->addWidget(note);
}

void AccountListPanel::setRows(const std::vector<AccountRow>& rows, int archivedCount, bool showingArchived)
{
    // With 3 archived accounts the button reads "Archived (3)", or "Hide archived" while they are
    // listed. With none it is hidden.
    toggle_->setVisible(archivedCount > 0);
    toggle_->setText(showingArchived ? QStringLiteral("Hide archived")
                                     : QStringLiteral("Archived (%1)").arg(archivedCount));
    // These pointers lead into the rows deleted next, so they are dropped first and makeRow fills
    // the list again.
    rowLayouts_.clear();
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted here, the widget first because it is reached through the item.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const AccountRow& row : rows) {
        rows_->addWidget(makeRow(row));
    }
    // New rows start out left to right, and a rebuild need not bring a resize event, so a narrow
    // panel has to stack them here.
    arrangeRows();
}

void AccountListPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrangeRows();
}

void AccountListPanel::arrangeRows()
{
    // Measured on the panel, not the window: at 760 pixels the buttons stand beside the text, at
    // 759 they go below it.
    constexpr int kSideBySideWidth = 760;
    const auto direction = width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    for (QBoxLayout* layout : rowLayouts_) {
        if (layout->direction() != direction) {
            layout->setDirection(direction);
        }
    }
}

QWidget* AccountListPanel::makeRow(const AccountRow& row)
{
    const QString id = ui::qstr(row.id);
    auto* frame = ui::makeSurface(QStringLiteral("panel"));
    frame->setObjectName(QStringLiteral("accountRow_") + id);
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, frame);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    // The frame owns this layout; the list keeps a plain pointer for arrangeRows.
    rowLayouts_.push_back(layout);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    auto* name = ui::makeLabel(ui::qstr(row.name), QStringLiteral("value"));
    name->setObjectName(QStringLiteral("accountRowName"));
    nameLine->addWidget(name);
    if (row.active) {
        nameLine->addWidget(
            chip(QStringLiteral("Active"), QStringLiteral("positive"), QStringLiteral("activeChip")));
    }
    if (row.archived) {
        nameLine->addWidget(
            chip(QStringLiteral("Archived"), QStringLiteral("neutral"), QStringLiteral("archivedChip")));
    }
    nameLine->addStretch(1);
    text->addLayout(nameLine);
    auto* detail = ui::makeLabel(ui::qstr(row.detail), QStringLiteral("muted"));
    detail->setObjectName(QStringLiteral("accountRowDetail"));
    detail->setWordWrap(true);
    text->addWidget(detail);
    layout->addLayout(text, 1);

    // The button closures outlive the call and the caller's row, so they capture a copy of the id.
    const std::string rowId = row.id;
    // An account without trades gets no report buttons. Both buttons call the same handler, and
    // the flag picks HTML or PDF.
    if (row.tradeCount > 0) {
        auto* report = ui::makeButton(QStringLiteral("Report"), QStringLiteral("ghost"));
        report->setObjectName(QStringLiteral("accountReport_") + id);
        report->setToolTip(QStringLiteral("Export a printable HTML report for this account."));
        connect(report, &QPushButton::clicked, this, [this, rowId] { handlers_.report(rowId, false); });
        buttons->addWidget(report);
        auto* pdf = ui::makeButton(QStringLiteral("PDF"), QStringLiteral("ghost"));
        pdf->setObjectName(QStringLiteral("accountReportPdf_") + id);
        pdf->setToolTip(QStringLiteral("Save the same report as a PDF for this account."));
        connect(pdf, &QPushButton::clicked, this, [this, rowId] { handlers_.report(rowId, true); });
        buttons->addWidget(pdf);
    }
    // An archived account has to be unarchived before this button is offered.
    if (!row.active && !row.archived) {
        auto* setActive = ui::makeButton(QStringLiteral("Set Active"), QStringLiteral("secondary"));
        setActive->setObjectName(QStringLiteral("accountSetActive_") + id);
        connect(setActive, &QPushButton::clicked, this, [this, rowId] { handlers_.setActive(rowId); });
        buttons->addWidget(setActive);
    }
    // The closure keeps the state the row was built with and asks for the opposite: a row that is
    // not archived sends true.
    const bool archived = row.archived;
    auto* archive = ui::makeButton(archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"),
                                   QStringLiteral("ghost"));
    archive->setObjectName(QStringLiteral("accountArchive_") + id);
    connect(archive, &QPushButton::clicked, this,
            [this, rowId, archived] { handlers_.archive(rowId, !archived); });
    buttons->addWidget(archive);
    // Takes up the spare width, so the buttons stay at the left when the row is stacked.
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return frame;
}

} // namespace qm
