/*
 * Draws the attention card of the dashboard and the modal that lists single violations. On each
 * call setList refreshes the card's counts and its empty or review state, then rebuilds the item
 * rows if their keys have changed. The card doesn't open the modal itself: its link, review button
 * and clickable rows call openAll_. The modal starts hidden; setContent fills it, open shows it,
 * and activateRow hides it before handing the chosen violation to openRow_. ViolationRowsModel
 * owns the rows that the modal's list view displays.
 */
#include "screens/dashboard/needs_attention_widget.h"

#include "app/formatting.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "screens/dashboard/dashboard_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::dash {

namespace {

// Info breaks out of the switch to the grey at the end, which also covers a value outside the
// enum. Leaving out a default label lets compilers warn when a new level has no case.
QString levelChip(AttentionLevel level)
{
    switch (level) {
    case AttentionLevel::Critical:
        return QStringLiteral("red");
    case AttentionLevel::Warning:
        return QStringLiteral("yellow");
    case AttentionLevel::Info:
        break;
    }
    return QStringLiteral("grey");
}

// Adds an s for any count but 1: 0 gives "0 issues", 1 gives "1 issue" and 2 gives "2 issues".
// This suits words with a regular plural.
QString plural(int n, const char* word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
}

} // namespace

// ---- The list on the page ----------------------------------------------------------------------

AttentionListWidget::AttentionListWidget(std::function<void()> openAll, QWidget* parent)
    : QFrame(parent), openAll_(std::move(openAll))
{
    setObjectName(QStringLiteral("needsAttention"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::makeLabel(QStringLiteral("Needs Attention"), QStringLiteral("heading")));
    counts_ = ui::makeLabel({}, QStringLiteral("faint"));
    counts_->setObjectName(QStringLiteral("attentionCounts"));
    top->addWidget(counts_);
    top->addStretch(1);
    viewAll_ = ui::makeButton(QStringLiteral("View all"), QStringLiteral("link"));
    viewAll_->setObjectName(QStringLiteral("attentionViewAll"));
    connect(viewAll_, &QPushButton::clicked, this, [this] { openAll_(); });
    top->addWidget(viewAll_);
    layout->addLayout(top);

    // Item rows get a layout of their own so that setList can append them and they still land
    // between the heading and the empty message.
    itemsLayout_ = new QVBoxLayout;
    itemsLayout_->setSpacing(8);
    layout->addLayout(itemsLayout_);

    // Both lines of the empty message sit in one widget, so a single setVisible call switches them
    // together.
    emptyBox_ = new QWidget;
    auto* empty = new QVBoxLayout(emptyBox_);
    empty->setContentsMargins(0, 8, 0, 8);
    auto* clean = ui::makeLabel(QStringLiteral("Everything looks clean."), QStringLiteral("value"));
    clean->setObjectName(QStringLiteral("attentionClean"));
    empty->addWidget(clean);
    empty->addWidget(ui::makeLabel(QStringLiteral("No warnings or rule violations."), QStringLiteral("muted")));
    layout->addWidget(emptyBox_);

    review_ = ui::makeButton({}, QStringLiteral("ghost"));
    review_->setObjectName(QStringLiteral("attentionReview"));
    connect(review_, &QPushButton::clicked, this, [this] { openAll_(); });
    layout->addWidget(review_);
    layout->addStretch(1);
}

void AttentionListWidget::setList(const NeedsAttention& list)
{
    // Levels with a zero count are left out, so 2 critical and 1 info give "2 Critical · 1 Info",
    // and no counts at all give an empty label.
    QStringList counts;
    if (list.critical) {
        counts << QStringLiteral("%1 Critical").arg(list.critical);
    }
    if (list.warning) {
        counts << QStringLiteral("%1 Warning").arg(list.warning);
    }
    if (list.info) {
        counts << QStringLiteral("%1 Info").arg(list.info);
    }
    counts_->setText(counts.join(QStringLiteral(" · ")));
    const int n = static_cast<int>(list.items.size());
    // The empty message and the review button are opposites: exactly one of them is meant to show
    // for a given list.
    emptyBox_->setVisible(n == 0);
    review_->setVisible(n > 0);
    review_->setText(QStringLiteral("Review ") + plural(n, "issue"));

    std::vector<std::string> keys;
    for (const auto& item : list.items) {
        // The unit separator keeps neighbouring fields apart; without it "ab" followed by "c"
        // would give the same key as "a" followed by "bc".
        keys.push_back(item.key + '\x1f' + item.title + '\x1f' + item.description + '\x1f' +
                       std::string(attentionLevelName(item.level)));
    }
    // The counts and the review button are already up to date here, so returning skips just the
    // row rebuild. The order of the items matters too, since the vectors are compared element by
    // element.
    if (keys == shownKeys_) {
        return;
    }
    shownKeys_ = std::move(keys);
    // Deleting a widget also takes it out of its layout, so itemsLayout_ is empty again before the
    // new rows are added. rows_ must be cleared straight after, as its pointers now dangle.
    for (QWidget* row : rows_) {
        delete row;
    }
    rows_.clear();
    for (const auto& item : list.items) {
        auto* frame = new ClickableFrame;
        frame->setObjectName(QStringLiteral("attentionItem"));
        frame->setProperty("row", QStringLiteral("attention"));
        frame->setProperty("clickable", item.clickable ? QStringLiteral("true") : QStringLiteral("false"));
        // A row that can't be clicked gets the plain arrow and no connection, so it neither
        // invites a click nor reacts to one.
        if (!item.clickable) {
            frame->setCursor(Qt::ArrowCursor);
        } else {
            connect(frame, &ClickableFrame::clicked, this, [this] { openAll_(); });
        }
        auto* row = new QVBoxLayout(frame);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(3);
        auto* head = new QHBoxLayout;
        head->addWidget(makeChip(ui::qstr(attentionLevelName(item.level)), levelChip(item.level)));
        auto* title = ui::makeLabel(ui::qstr(item.title), QStringLiteral("value"));
        title->setObjectName(QStringLiteral("attentionTitle"));
        head->addWidget(title, 1);
        row->addLayout(head);
        auto* description = ui::makeLabel(ui::qstr(item.description), QStringLiteral("muted"));
        description->setObjectName(QStringLiteral("attentionDescription"));
        row->addWidget(description);
        row->addWidget(ui::makeLabel(QStringLiteral("Action: ") + ui::qstr(item.action), QStringLiteral("faint")));
        itemsLayout_->addWidget(frame);
        rows_.push_back(frame);
    }
}

// ---- The rows of the modal ---------------------------------------------------------------------

void ViolationRowsModel::setRows(std::vector<ViolationRow> rows)
{
    // The reset calls must enclose the swap: they tell attached views to drop their indexes and
    // read the row count again. Pointers handed out earlier by rowAt are no longer valid
    // afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const ViolationRow* ViolationRowsModel::rowAt(int row) const
{
    // Returns null for a negative or too large row, which includes the -1 of an invalid index. The
    // pointer leads into rows_, so it holds just until the next setRows.
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

int ViolationRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent must report 0 rows; the items hang under the
    // invalid root index.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ViolationRowsModel::data(const QModelIndex& index, int role) const
{
    const ViolationRow* row = rowAt(index.row());
    if (!row || role != Qt::DisplayRole) {
        return {};
    }
    // Each row must refer to a live trade and carry a checkIndex that lies within that trade's
    // ruleChecks, because both are used directly here.
    const Trade& t = *row->trade;
    const RuleCheck& check = t.ruleChecks[row->checkIndex];
    // Makes two lines of text: symbol, direction and rule name first, then the check's message and
    // the trade's short date.
    return ui::qstr(t.symbol) + QLatin1Char(' ') + ui::qstr(toString(t.direction)) + QStringLiteral(" - ") +
           ui::qstr(check.ruleName) + QLatin1Char('\n') + ui::qstr(check.message) + QStringLiteral("  ·  ") +
           ui::qstr(tradeShortDate(t));
}

// ---- The modal ---------------------------------------------------------------------------------

AttentionModal::AttentionModal(QWidget* host, std::function<void(const ViolationRow&)> openRow)
    : Layer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 191)), openRow_(std::move(openRow))
{
    setObjectName(QStringLiteral("attentionModalLayer"));
    setStyleSheet(dash::styleSheet());
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("attentionModal"));
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(26, 22, 26, 20);
    layout->setSpacing(10);
    layout->addWidget(ui::makeCaption(QStringLiteral("All Needs Attention"), QStringLiteral("eyebrow")));
    auto* title = ui::makeLabel(QStringLiteral("Rule violations and behavior leaks"), QStringLiteral("heading"));
    title->setObjectName(QStringLiteral("attentionModalTitle"));
    layout->addWidget(title);
    layout->addWidget(ui::makeLabel(QStringLiteral("Detected across your journal."), QStringLiteral("muted")));

    auto section = [&](const QString& heading, QLabel** text) {
        // The helper returns the box, so the whole section can be hidden, and passes the text
        // label back through the pointer, so setContent can change its wording.
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 4, 0, 4);
        l->setSpacing(2);
        l->addWidget(ui::makeLabel(heading, QStringLiteral("value")));
        *text = ui::makeLabel({}, QStringLiteral("muted"));
        l->addWidget(*text);
        layout->addWidget(box);
        return box;
    };
    statusBox_ = section(QStringLiteral("Daily loss buffer running low"), &statusText_);
    statusText_->setObjectName(QStringLiteral("attentionModalStatus"));
    openBox_ = section(QStringLiteral("Active trades open"), &openText_);
    openText_->setObjectName(QStringLiteral("attentionModalOpen"));

    model_ = new ViolationRowsModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("attentionRows"));
    list_->setModel(model_);
    // The view may measure one item and use that size for the rest, which keeps long lists cheap
    // to lay out.
    list_->setUniformItemSizes(true);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setCursor(Qt::PointingHandCursor);
    // Clicks go through activateRow, so a mouse click and a direct call take the same path.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { activateRow(index.row()); });
    layout->addWidget(list_, 1);
    resolved_ = ui::makeLabel(QStringLiteral("All issues resolved."), QStringLiteral("muted"));
    resolved_->setObjectName(QStringLiteral("attentionAllResolved"));
    layout->addWidget(resolved_);

    auto* bottom = new QHBoxLayout;
    footer_ = ui::makeLabel({}, QStringLiteral("faint"));
    footer_->setObjectName(QStringLiteral("attentionModalFooter"));
    bottom->addWidget(footer_, 1);
    auto* close = ui::makeButton(QStringLiteral("Close"), QStringLiteral("ghost"));
    close->setObjectName(QStringLiteral("attentionModalClose"));
    // Closing hides the layer and keeps it alive, so open can show it again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    hide();
}

void AttentionModal::setContent(AttentionModalContent content)
{
    const bool stop = content.safeToTrade == SafeToTrade::Stop;
    const bool caution = content.safeToTrade == SafeToTrade::Caution;
    // The section shows for Stop and Caution. In other states the text below still gets the
    // caution wording, but its box is hidden.
    statusBox_->setVisible(stop || caution);
    statusText_->setText(stop ? QStringLiteral("Trading paused - daily or total loss limit reached.")
                              : QStringLiteral("Daily loss buffer running low. Trade carefully."));
    openBox_->setVisible(content.openTrades > 0);
    // The count is at least 1 whenever this box is visible, so testing for more than 1 is enough:
    // "1 active trade open", "2 active trades open".
    openText_->setText(QStringLiteral("%1 active trade%2 open. Close when finished.")
                           .arg(content.openTrades)
                           .arg(content.openTrades > 1 ? "s" : ""));
    // This must be read before the rows are moved into the model, since a moved-from vector can't
    // be relied on to tell whether there were any.
    const bool none = content.rows.empty();
    model_->setRows(std::move(content.rows));
    list_->setVisible(!none);
    resolved_->setVisible(none);
    footer_->setText(QStringLiteral("You've resolved %1 of %2 total issues.").arg(content.opened).arg(content.total));
}

void AttentionModal::open()
{
    showLayer();
    // Places the card for the current size even if showing the layer sends no resize event. The
    // null event tells the handler to skip the base class.
    resizeEvent(nullptr);
    // Key presses go to the focused widget, so the layer needs focus for Escape to reach
    // keyPressEvent.
    setFocus(Qt::OtherFocusReason);
}

void AttentionModal::activateRow(int row)
{
    const ViolationRow* r = model_->rowAt(row);
    if (!r) {
        return;
    }
    // The pointer leads into the model's rows, which a callback that ends in setContent would
    // replace. The copy stays valid throughout the call.
    const ViolationRow copy = *r;
    hide();
    openRow_(copy);
}

void AttentionModal::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    Layer::keyPressEvent(event);
}

void AttentionModal::resizeEvent(QResizeEvent* event)
{
    if (event) {
        Layer::resizeEvent(event);
    }
    // Leaves at least 24 pixels on each side and caps the card at 640 by 620. A layer of 1000 by
    // 600 gives a card of 640 by 552 at x 180, y 24.
    const int w = std::min(640, width() - 48);
    const int h = std::min(620, height() - 48);
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace qm::dash
