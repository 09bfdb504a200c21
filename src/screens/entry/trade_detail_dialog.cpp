/*
 * Shows one trade as a card over the host widget and turns the trader's edit, close or delete into
 * calls on the actions passed in. The constructor builds the widgets once; setProps then stores
 * new props and, when the selected trade differs, refreshes the close form and calls render. Both
 * saves take one path: a form reads its fields into an input or a problem, a problem goes to an
 * alert, and an input goes to editTrade with the trade's id. These steps share props_, whose
 * selectedTrade may be empty.
 */
#include "screens/entry/trade_detail_dialog.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/icons.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/rule_checks.h"
#include "engine/text.h"
#include "model/number_text.h"
#include "screens/entry/trade_detail_form.h"
#include "screens/entry/trade_detail_view.h"
#include "screens/trade_questions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm {

namespace {

using ui::qstr;

// Role and status are dynamic properties. The "pass" given by the constructor is just a starting
// value, since renderHeader sets text and status again for the trade on show.
QLabel* statusBadge(const QString& text, const char* status)
{
    auto* badge = ui::makeLabel(text);
    badge->setProperty("role", QStringLiteral("checkBadge"));
    badge->setProperty("status", QString::fromLatin1(status));
    return badge;
}

// Text and status are passed separately because a good value is not the same text on both badges:
// "Yes" passes on the plan badge, "0" on the violations badge.
void setBadge(QLabel* badge, const QString& text, bool good)
{
    badge->setText(text);
    ui::setStyleRole(badge, "status", good ? QStringLiteral("pass") : QStringLiteral("fail"));
}

QLabel* wrapped(const QString& text, const QString& role, const QString& name = {})
{
    auto* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

} // namespace

TradeDetailDialog::TradeDetailDialog(QWidget* host, TradeDetailActions actions, ScreenServices services)
    : CardLayer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 191), 1080), actions_(std::move(actions)),
      services_(services)
{
    setObjectName(QStringLiteral("tradeDetail"));
    QVBoxLayout* card = cardLayout();

    // ---- Header
    auto* header = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(ui::makeCaption(QStringLiteral("Trade Detail"), QStringLiteral("eyebrow")));
    auto* titleRow = new QHBoxLayout;
    title_ = ui::makeLabel({}, QStringLiteral("title"));
    title_->setObjectName(QStringLiteral("tradeDetailTitle"));
    pill_ = statusBadge({}, "pass");
    pill_->setObjectName(QStringLiteral("tradeDetailStatus"));
    titleRow->addWidget(title_);
    titleRow->addWidget(pill_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    left->addLayout(titleRow);
    setupLine_ = ui::makeLabel({}, QStringLiteral("muted"));
    setupLine_->setObjectName(QStringLiteral("tradeDetailSetupLine"));
    datesLine_ = ui::makeLabel({}, QStringLiteral("faint"));
    datesLine_->setObjectName(QStringLiteral("tradeDetailDates"));
    left->addWidget(setupLine_);
    left->addWidget(datesLine_);
    header->addLayout(left, 1);
    auto* badges = new QGridLayout;
    badges->setHorizontalSpacing(8);
    badges->addWidget(ui::makeCaption(QStringLiteral("Plan Followed")), 0, 0);
    badges->addWidget(ui::makeCaption(QStringLiteral("Rule Violations")), 0, 1);
    planBadge_ = statusBadge({}, "pass");
    planBadge_->setObjectName(QStringLiteral("tradeDetailPlanBadge"));
    violationsBadge_ = statusBadge({}, "pass");
    violationsBadge_->setObjectName(QStringLiteral("tradeDetailViolationsBadge"));
    badges->addWidget(planBadge_, 1, 0, Qt::AlignLeft);
    badges->addWidget(violationsBadge_, 1, 1, Qt::AlignLeft);
    header->addLayout(badges);
    auto* close = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(close, ui::Icon::Close);
    close->setObjectName(QStringLiteral("tradeDetailClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { actions_.close(); });
    header->addWidget(close, 0, Qt::AlignTop);
    card->addLayout(header);
    // Focus given to the dialog lands on the close button.
    setFocusProxy(close);

    // Everything below the header scrolls inside the card, so the header stays in view.
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("tradeDetailScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scrolled_ = new QWidget;
    scrolled_->setAttribute(Qt::WA_TranslucentBackground);
    auto* inner = new QVBoxLayout(scrolled_);
    inner->setContentsMargins(0, 0, 8, 0);
    inner->setSpacing(14);
    // The scroll area takes ownership of scrolled_. Its layout has to be installed before this
    // call, or the content would not show; the sections added to that layout further down still
    // appear.
    scroll_->setWidget(scrolled_);
    card->addWidget(scroll_);

    // ---- Buttons
    auto* buttons = new QHBoxLayout;
    editButton_ = ui::makeButton(QStringLiteral("Edit Trade"), QStringLiteral("secondary"));
    editButton_->setObjectName(QStringLiteral("tradeDetailEdit"));
    // The same button opens and cancels an edit, so it passes the opposite of the current mode.
    // Cancelling drops what was typed, because the next opening fills the form again from the
    // trade.
    connect(editButton_, &QPushButton::clicked, this, [this] { setEditing(!editing_); });
    auto* remove = ui::makeButton(QStringLiteral("Delete"), QStringLiteral("danger"));
    remove->setObjectName(QStringLiteral("tradeDetailDelete"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (props_.selectedTrade && services_.dialogs.ask(deleteTradeQuestion())) {
            const std::string id = props_.selectedTrade->id; // the props change during the commit
            actions_.deleteTrade(id);
        }
    });
    closeTradeButton_ = new ui::PrimaryButton(QStringLiteral("Close Trade"));
    closeTradeButton_->setObjectName(QStringLiteral("tradeDetailCloseTrade"));
    // This button scrolls down to the close section and saves nothing; saveClose does the closing.
    // The lambda reads closeSection_ when clicked, so the member may be assigned further down.
    connect(closeTradeButton_, &QPushButton::clicked, this,
            [this] { scroll_->ensureWidgetVisible(closeSection_, 0, 0); });
    buttons->addWidget(editButton_);
    buttons->addWidget(remove);
    buttons->addWidget(closeTradeButton_);
    buttons->addStretch(1);
    inner->addLayout(buttons);

    activeNote_ =
        wrapped(QStringLiteral("This trade is still active. Final P&L and R will be locked in when the "
                               "trade is closed."),
                QStringLiteral("muted"), QStringLiteral("tradeDetailActiveNote"));
    inner->addWidget(activeNote_);

    // ---- Edit
    QVBoxLayout* edit = nullptr;
    // detailSection points edit at the section's layout, which is why the pointer can start as
    // null and be used straight after.
    editSection_ =
        detailSection(QStringLiteral("tradeEditSection"), QStringLiteral("Correct the trade details"), edit);
    // Index 0 puts the caption above whatever detailSection has already placed in the layout.
    edit->insertWidget(0, ui::makeCaption(QStringLiteral("Edit Logged Trade"), QStringLiteral("eyebrow")));
    edit->addWidget(
        wrapped(QStringLiteral("Update the trade and Quellmark will recalculate P&L, R multiple, R:R, "
                               "rule flags, discipline score, and account balance impact."),
                QStringLiteral("muted")));
    editForm_ = new TradeEditForm;
    edit->addWidget(editForm_);
    auto* editButtons = new QHBoxLayout;
    auto* saveEdit = new ui::PrimaryButton(QStringLiteral("Save Edited Trade"));
    saveEdit->setObjectName(QStringLiteral("saveEditedTrade"));
    connect(saveEdit, &QPushButton::clicked, this, &TradeDetailDialog::saveEdit);
    auto* cancelEdit = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancelEdit->setObjectName(QStringLiteral("cancelEditTrade"));
    connect(cancelEdit, &QPushButton::clicked, this, [this] { setEditing(false); });
    editButtons->addWidget(saveEdit);
    editButtons->addWidget(cancelEdit);
    editButtons->addStretch(1);
    edit->addLayout(editButtons);
    inner->addWidget(editSection_);

    // ---- Close
    QVBoxLayout* closing = nullptr;
    closeSection_ =
        detailSection(QStringLiteral("tradeCloseSection"), QStringLiteral("Close Active Trade"), closing);
    closing->insertWidget(0,
                          ui::makeCaption(QStringLiteral("Live / Active Trade"), QStringLiteral("eyebrow")));
    closing->addWidget(
        wrapped(QStringLiteral("Enter the exit price when the trade is finished. Quellmark will "
                               "calculate P&L, R multiple, rule flags, and update account balance "
                               "from the closed trade result."),
                QStringLiteral("muted")));
    closeForm_ = new TradeCloseForm;
    closing->addWidget(closeForm_);
    auto* saveClose = new ui::PrimaryButton(QStringLiteral("Save Closed Trade"));
    saveClose->setObjectName(QStringLiteral("saveClosedTrade"));
    connect(saveClose, &QPushButton::clicked, this, &TradeDetailDialog::saveClose);
    auto* closeRow = new QHBoxLayout;
    closeRow->addWidget(saveClose);
    closeRow->addStretch(1);
    closing->addLayout(closeRow);
    inner->addWidget(closeSection_);

    body_ = new TradeDetailView;
    inner->addWidget(body_);
}

// Filling and reading the forms both use this zone, so a time that is shown and saved untouched is
// converted back in the zone it was written in.
std::string TradeDetailDialog::zone() const
{
    return props_.settings.tradingTimezone;
}

// Compares the old props with the new ones before overwriting them; after the assignment both
// tests would compare the new props with themselves. With no trade before, sameTrade is false, so
// reopening a trade after it was deselected counts as a fresh opening. If selectedTrade compares
// equal, as when just the settings differ, the forms are left alone and typed text survives.
void TradeDetailDialog::setProps(const TradeDetailProps& props)
{
    const bool sameTrade =
        props_.selectedTrade && props.selectedTrade && props_.selectedTrade->id == props.selectedTrade->id;
    const bool changed = props_.selectedTrade != props.selectedTrade;
    props_ = props;
    // Leaves the widgets as they were; render must not run here because it dereferences
    // selectedTrade.
    if (!props_.selectedTrade) {
        return;
    }
    const Trade& t = *props_.selectedTrade;
    if (!sameTrade) {
        // Another trade: view mode at the top, and the close time of this opening.
        editing_ = false;
        scroll_->verticalScrollBar()->setValue(0);
        closeForm_->startClose(t, zone(), services_.clock.now());
    } else if (changed) {
        // The trade changed while on show, for instance after a saved edit. Calling follow instead
        // of startClose keeps the exit price and close time the trader may already have typed.
        closeForm_->follow(t);
    }
    if (changed) {
        render();
    }
}

// The dialog's height sets the limit in fitScroll, so the scroll area is fitted again after the
// base class has handled the resize.
void TradeDetailDialog::resizeEvent(QResizeEvent* event)
{
    CardLayer::resizeEvent(event);
    fitScroll();
}

// setProps returns to the top just for a different trade; this covers showing the same trade
// again.
void TradeDetailDialog::showEvent(QShowEvent* event)
{
    CardLayer::showEvent(event);
    scroll_->verticalScrollBar()->setValue(0);
}

void TradeDetailDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps Escape from the base class handler. The dialog does not hide itself
        // but leaves that to the close action.
        actions_.close();
        return;
    }
    CardLayer::keyPressEvent(event);
}

// Call this after anything that changes the content's height or the dialog's. At a height of 900
// the limit is 900 - 248 = 652, so content of 800 is cut to 652 and scrolls, while content of 400
// gets 400. At a height of 400 the sum gives 152, which is raised to 240.
void TradeDetailDialog::fitScroll()
{
    // scroll_ is null until the constructor creates it, so an earlier call has nothing to fit.
    if (!scroll_) {
        return;
    }
    // As tall as the content, but never taller than what the window leaves below the header.
    const int available = std::max(240, height() - 48 - 60 - 140);
    scroll_->setFixedHeight(std::min(scrolled_->sizeHint().height(), available));
}

// Turning editing on fills the form from the stored trade each time, even if it was already on, so
// unsaved typing is lost. Without a selected trade the request ends in view mode.
void TradeDetailDialog::setEditing(bool editing)
{
    editing_ = editing && props_.selectedTrade;
    if (editing_) {
        std::vector<std::string> setups;
        // Without an active plan the list stays empty, and the form then offers just the trade's
        // own setup, if it has one.
        if (props_.activePlan) {
            setups = props_.activePlan->allowedSetups;
        }
        editForm_->fill(*props_.selectedTrade, setups, zone(), services_.clock.now());
    }
    editSection_->setVisible(editing_);
    editButton_->setText(editing_ ? QStringLiteral("Cancel Edit") : QStringLiteral("Edit Trade"));
    // Showing or hiding the section changes the content's size hint.
    fitScroll();
}

// Needs a selected trade, which setProps has checked before it calls this.
void TradeDetailDialog::render()
{
    const Trade& t = *props_.selectedTrade;
    renderHeader(t);
    closeTradeButton_->setVisible(t.isOpen());
    activeNote_->setVisible(t.isOpen());
    closeSection_->setVisible(t.isOpen());
    // Applies the current mode again. If the trade changed during an edit, this refills the edit
    // fields with its new values.
    setEditing(editing_);
    body_->show(t, services_.screenshots);
    // setEditing has already fitted the scroll area, but the body was filled after that and may
    // have a different height.
    fitScroll();
}

void TradeDetailDialog::renderHeader(const Trade& t)
{
    // The three texts go into one arg call, which replaces the markers in a single pass. Chained
    // calls would treat a "%2" inside the symbol as a marker.
    title_->setText(
        QStringLiteral("%1 %2 / %3")
            .arg(qstr(t.symbol), qstr(toString(t.direction)), qstr(toString(t.instrumentProfile))));
    pill_->setText(t.isOpen() ? QStringLiteral("● Active") : QStringLiteral("Closed"));
    ui::setStyleRole(pill_, "status", t.isOpen() ? QStringLiteral("pass") : QStringLiteral("none"));
    const std::string setups = tradeSetupsText(t);
    // A recorded session wins; without one the text depends on whether the trade is open or
    // closed.
    const QString session = !t.session.empty() ? qstr(sessionLabel(t.session))
                            : t.isOpen()       ? QStringLiteral("Open position")
                                               : QStringLiteral("Review record");
    setupLine_->setText(
        QStringLiteral("%1 / %2").arg(setups.empty() ? QStringLiteral("No setup") : qstr(setups), session));
    // A close time that is missing and one that is stored as an empty string both show as N/A.
    datesLine_->setText(QStringLiteral("Opened: %1 / Closed: %2")
                            .arg(qstr(dateTime(t.openedAt)), t.closedAt && !t.closedAt->empty()
                                                                 ? qstr(dateTime(*t.closedAt))
                                                                 : QStringLiteral("N/A")));
    setBadge(planBadge_, t.followedPlan ? QStringLiteral("Yes") : QStringLiteral("No"), t.followedPlan);
    // Just a count of 0 passes; a single violation turns the badge to "fail".
    const int broken = violationCount(t);
    setBadge(violationsBadge_, QString::number(broken), broken == 0);
}

// A problem or a refused commit leaves edit mode on, so the trader can correct the fields; just a
// successful commit closes the section.
void TradeDetailDialog::saveEdit()
{
    if (!props_.selectedTrade) {
        return;
    }
    const FormResult result = editForm_->read(*props_.selectedTrade, zone());
    if (result.problem) {
        services_.dialogs.alert({result.problem->title, result.problem->message, ui::DialogTone::Warning});
        return;
    }
    const std::string id = props_.selectedTrade->id; // the props change during the commit
    if (actions_.editTrade(id, *result.input)) {
        setEditing(false);
    }
}

// Closing goes through editTrade as well: the input is the stored trade with an exit price and
// close time set.
void TradeDetailDialog::saveClose()
{
    if (!props_.selectedTrade) {
        return;
    }
    const FormResult result = closeForm_->read(*props_.selectedTrade, zone(), services_.clock.now());
    if (result.problem) {
        services_.dialogs.alert({result.problem->title, result.problem->message, ui::DialogTone::Warning});
        return;
    }
    const std::string id = props_.selectedTrade->id; // the props change during the commit
    // The edit section can be open at the same time as the close section. When the commit fails,
    // this method leaves its fields alone.
    if (actions_.editTrade(id, *result.input) && editing_) {
        setEditing(true); // the edit fields follow the closed trade
    }
}

} // namespace qm
