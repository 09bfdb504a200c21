/*
 * Shows the open trades as tiles, a table and two detail panels, and closes one from a row laid
 * over the table. The constructor builds the widgets once; after that, setTrades, reset and
 * openQuickClose change the state and call render, which refills the model, places the quick-close
 * row and redraws the panels. The selected trade and the one being closed are kept as ids, looked
 * up afresh in the sorted list, so both survive a new list. Closing goes out through the actions
 * callback, and the table changes when a new list comes in through setTrades.
 */
#include "screens/review/active_trades_tab.h"

#include "app/formatting.h"
#include "app/ui/responsive.h"
#include "app/ui/widgets.h"
#include "engine/rule_checks.h"
#include "engine/text.h"
#include "model/enums.h"
#include "screens/review/row_actions_delegate.h"
#include "screens/review/trade_table_model.h"
#include "screens/review/trade_table_view.h"

#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

using ui::qstr;

// Text read as a number the way the form reads it: empty is 0, anything unreadable NaN.
double numberOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// Looks only among the checks countedChecks returns and gives the first with that name. Null means
// the trade has no such counted check, which is different from a failed one; renderPanels leaves
// the line out then.
const RuleCheck* checkNamed(const Trade& t, std::string_view name)
{
    for (const RuleCheck* c : countedChecks(t)) {
        if (c->ruleName == name) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

ActiveTradesTab::ActiveTradesTab(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("activeTradesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    emptyPanel_ = ui::makeSurface(QStringLiteral("card"));
    emptyPanel_->setObjectName(QStringLiteral("noActiveTrades"));
    auto* emptyLayout = new QVBoxLayout(emptyPanel_);
    emptyLayout->setContentsMargins(28, 28, 28, 28);
    emptyLayout->addWidget(ui::makeLabel(QStringLiteral("No active trades"), QStringLiteral("heading")));
    emptyLayout->addWidget(ui::makeLabel(
        QStringLiteral("Open trades will appear here until they are closed."), QStringLiteral("muted")));
    auto* log = new ui::PrimaryButton(QStringLiteral("Log Trade"));
    log->setObjectName(QStringLiteral("activeLogTrade"));
    connect(log, &QPushButton::clicked, this, [this] { actions_.logTrade(); });
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(log);
    logRow->addStretch(1);
    emptyLayout->addLayout(logRow);
    layout->addWidget(emptyPanel_);

    body_ = new QWidget;
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    // Four in a row where they fit, two by two on a narrow window.
    auto* tiles = new ui::FlowGrid(4);
    tiles->setObjectName(QStringLiteral("activeTradesTiles"));
    tiles->setSpacing(12);
    tiles->setEvenRows(true);
    countTile_ = new ui::StatTile(QStringLiteral("Active Trades"));
    riskTile_ = new ui::StatTile(QStringLiteral("Open Risk"));
    auto* unrealized = new ui::StatTile(QStringLiteral("Unrealized P&L"));
    // This tile and the next hold fixed texts, set once here. The count and risk tiles are members
    // because render writes them anew for each list.
    unrealized->setValue(QStringLiteral("N/A"));
    auto* next = new ui::StatTile(QStringLiteral("Next Action"));
    next->setValue(QStringLiteral("Close or manage"));
    for (ui::StatTile* tile : {countTile_, riskTile_, unrealized, next}) {
        tiles->addTile(tile);
    }
    body->addWidget(tiles);
    note_ = ui::makeLabel({}, QStringLiteral("muted"));
    note_->setObjectName(QStringLiteral("activeTradesNote"));
    note_->setWordWrap(true);
    body->addWidget(note_);

    model_ = new TradeTableModel(TradeTableModel::Kind::Active, this);
    view_ = makeTradeTable(model_);
    view_->setObjectName(QStringLiteral("activeTradesTable"));
    // Manage and Quick Close right after what names the trade, in view from the smallest window up.
    using M = TradeTableModel;
    arrangeColumns(view_, {{M::AStatus, 72},
                           {M::ASymbol, 72},
                           {M::ADirection, 78},
                           {M::AOpened, 124},
                           {M::AActions, 184},
                           {M::AEntry, 92},
                           {M::AStop, 92},
                           {M::ATarget, 100},
                           {M::APlannedRR, 96},
                           {M::APlannedRisk, 104},
                           {M::ALivePnl, 80},
                           {M::ASetup, 120},
                           {M::ANotes, 120}});
    auto* actionsDelegate = new RowActionsDelegate(view_);
    view_->setItemDelegateForColumn(TradeTableModel::AActions, actionsDelegate);
    connect(actionsDelegate, &RowActionsDelegate::triggered, this,
            [this](int row, RowActionsDelegate::Action action) {
                const TradePtr trade = model_->tradeAt(row);
                if (action == RowActionsDelegate::Manage) {
                    actions_.manage(trade);
                } else {
                    openQuickClose(trade->id);
                }
            });
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Clicks in the actions column belong to the delegate, and the row kept free for quick
        // close stands for no trade to select, so neither changes the selection.
        if (index.isValid() && index.column() != TradeTableModel::AActions &&
            index.row() != model_->quickCloseRow()) {
            selectedId_ = model_->tradeAt(index.row())->id;
            model_->setHighlighted(selectedId_);
            renderPanels();
        }
    });
    body->addWidget(view_);

    // The quick-close row: it lies over an empty table row kept under the chosen trade's row, so
    // the rows below move down to make room for it. It stays at the left edge of the table
    // whatever the sideways scroll.
    quickRow_ = ui::makeSurface(QStringLiteral("panel"), view_->viewport());
    quickRow_->setObjectName(QStringLiteral("quickCloseRow"));
    auto* quick = new QHBoxLayout(quickRow_);
    quick->setContentsMargins(16, 12, 16, 12);
    quick->setSpacing(10);
    quickTitle_ = ui::makeLabel({}, QStringLiteral("value"));
    quickTitle_->setObjectName(QStringLiteral("quickCloseTitle"));
    quick->addWidget(quickTitle_);
    exitInput_ = new ui::TextInput(QStringLiteral("Required"));
    exitInput_->setObjectName(QStringLiteral("quickCloseExit"));
    exitInput_->setAccessibleName(QStringLiteral("Exit price"));
    feeInput_ = new ui::TextInput(QStringLiteral("Keep current"));
    feeInput_->setObjectName(QStringLiteral("quickCloseFees"));
    feeInput_->setAccessibleName(QStringLiteral("Optional fees"));
    // Standard notation keeps exponents such as 1e5 out of the fees. The exit price has no
    // validator, so any text can reach runQuickClose, where numberOf turns what it can't read into
    // NaN.
    auto* feeValidator = new QDoubleValidator(0, 1e15, 10, feeInput_);
    feeValidator->setNotation(QDoubleValidator::StandardNotation);
    feeInput_->setValidator(feeValidator);
    quick->addWidget(new ui::LabelledField(QStringLiteral("Exit price"), exitInput_));
    quick->addWidget(new ui::LabelledField(QStringLiteral("Optional fees"), feeInput_));
    closeButton_ = new ui::PrimaryButton(QStringLiteral("Close Trade"));
    closeButton_->setObjectName(QStringLiteral("quickCloseConfirm"));
    connect(closeButton_, &QPushButton::clicked, this, &ActiveTradesTab::runQuickClose);
    connect(exitInput_, &QLineEdit::returnPressed, this, &ActiveTradesTab::runQuickClose);
    auto* cancel = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancel->setObjectName(QStringLiteral("quickCloseCancel"));
    connect(cancel, &QPushButton::clicked, this, &ActiveTradesTab::closeQuickClose);
    quick->addWidget(closeButton_, 0, Qt::AlignBottom);
    quick->addWidget(cancel, 0, Qt::AlignBottom);
    auto* quickNote = ui::makeLabel(QStringLiteral("Uses the same close logic as the trade detail view."),
                                    QStringLiteral("faint"));
    quickNote->setWordWrap(true);
    quick->addWidget(quickNote, 1, Qt::AlignBottom);
    quickRow_->hide();
    view_->viewport()->installEventFilter(this);
    // Scrolling a table shifts the viewport's child widgets along with its contents. Each change
    // of either bar therefore places the row again: at its table row vertically, at x 0 sideways.
    for (QScrollBar* bar : {view_->horizontalScrollBar(), view_->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &ActiveTradesTab::placeQuickRow);
    }

    // The two panels of the selected trade.
    auto* panels = new QHBoxLayout;
    panels->setSpacing(14);
    auto* summary = ui::makeSurface(QStringLiteral("card"));
    summary->setObjectName(QStringLiteral("tradeSummaryPanel"));
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(20, 18, 20, 18);
    summaryLayout->addWidget(ui::makeLabel(QStringLiteral("Trade Summary"), QStringLiteral("heading")));
    summaryLayout->addWidget(
        ui::makeLabel(QStringLiteral("Key information about this active trade"), QStringLiteral("muted")));
    // renderPanels fills these rows by index, 0 for Setup up to 5 for Notes, so a change of order
    // or a new label here needs the same change there.
    for (const char* label :
         {"Setup", "Session", "Confidence", "Screenshots Attached", "Plan Followed", "Notes"}) {
        auto* row = new ui::LabelValueRow(QString::fromLatin1(label));
        summaryRows_.push_back(row);
        summaryLayout->addWidget(row);
    }
    summaryLayout->addStretch(1);
    auto* guard = ui::makeSurface(QStringLiteral("card"));
    guard->setObjectName(QStringLiteral("riskGuardSnapshot"));
    auto* guardLayout = new QVBoxLayout(guard);
    guardLayout->setContentsMargins(20, 18, 20, 18);
    guardLayout->addWidget(ui::makeLabel(QStringLiteral("Risk Guard Snapshot"), QStringLiteral("heading")));
    guardLayout->addWidget(
        ui::makeLabel(QStringLiteral("Real-time protocol and risk checklist"), QStringLiteral("muted")));
    // The check rows get a layout of their own, so renderPanels can empty it completely without
    // touching the heading above or the stretch below.
    guardRows_ = new QVBoxLayout;
    guardRows_->setSpacing(8);
    guardLayout->addLayout(guardRows_);
    guardLayout->addStretch(1);
    panels->addWidget(summary, 1);
    panels->addWidget(guard, 1);
    body->addLayout(panels);
    // Side by side on a wide window, one above the other on a narrow one.
    ui::stackWhenNarrow(panels, this, 800);
    layout->addWidget(body_);
    layout->addStretch(1);
}

// Drops the selection and any quick close begun, but keeps the trades last given. With no selected
// id, the panels fall back to the newest trade.
void ActiveTradesTab::reset()
{
    selectedId_.clear();
    quickCloseId_.clear();
    busy_ = false;
    exitInput_->clear();
    feeInput_->clear();
    render();
}

void ActiveTradesTab::setTrades(const std::vector<TradePtr>& openTrades, bool recoveryActive)
{
    // Compares the pointers, not the trades' contents: an edited trade is noticed when it arrives
    // as a new object. The comparison is with the list as it was given, because open_ is sorted
    // and could differ from an unchanged input.
    if (openTrades == given_ && recoveryActive == recoveryActive_) {
        return; // a search or a filter elsewhere on the page; nothing here changed
    }
    given_ = openTrades;
    std::vector<TradePtr> sorted = openTrades;
    // Newest opened first; equal times keep their stored order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TradePtr& a, const TradePtr& b) { return a->openedAt > b->openedAt; });
    open_ = std::move(sorted);
    recoveryActive_ = recoveryActive;
    // A trade that has left the list, closed or deleted elsewhere, ends its quick close.
    // selectedId_ needs no such care, since renderPanels falls back when it finds no match.
    if (!quickCloseId_.empty() &&
        std::none_of(open_.begin(), open_.end(), [&](const TradePtr& t) { return t->id == quickCloseId_; })) {
        quickCloseId_.clear();
    }
    render();
}

// Brings every widget in line with the state. The order matters: the model gets its trades first,
// then the quick-close row under one of them, and only then can placeQuickRow ask for that row's
// number and position. An empty list stops early, with the whole body hidden.
void ActiveTradesTab::render()
{
    const int n = static_cast<int>(open_.size());
    emptyPanel_->setVisible(n == 0);
    body_->setVisible(n > 0);
    model_->setTrades(open_, n);
    if (n == 0) {
        quickRow_->hide();
        return;
    }
    countTile_->setValue(QString::number(n));
    double risk = 0;
    for (const TradePtr& t : open_) {
        risk += t->plannedRisk;
    }
    riskTile_->setValue(ui::money(risk));
    note_->setText(
        n == 1 ? QStringLiteral("You currently have 1 active trade. Review it here and close it when the "
                                "trade is finished.")
               : QStringLiteral("You currently have %1 active trades. Review them here and close them "
                                "when the trade is finished.")
                     .arg(n));

    const auto quick =
        std::find_if(open_.begin(), open_.end(), [&](const TradePtr& t) { return t->id == quickCloseId_; });
    if (quick != open_.end()) {
        quickTitle_->setText(QStringLiteral("Quick Close · %1").arg(qstr((*quick)->symbol)));
    }
    model_->setQuickCloseRowUnder(quick != open_.end() ? quickCloseId_ : std::string());
    placeQuickRow();
    // A list arriving while runQuickClose is still waiting for its callback also renders; the
    // button has to stay disabled through that.
    closeButton_->setEnabled(!busy_);
    renderPanels();
}

// The note in the row wraps, so the height needed depends on the viewport's width. The -1 for a
// layout without such a dependence lets the size hint win; otherwise the larger of the two counts,
// so 70 for the width against a hint of 84 gives 84.
int ActiveTradesTab::quickRowHeight() const
{
    const int width = view_->viewport()->width();
    const int height = quickRow_->hasHeightForWidth() ? quickRow_->heightForWidth(width) : -1;
    return std::max(height, quickRow_->sizeHint().height());
}

// Makes the table row as high as the widget over it, fits the table's height, then lays the widget
// on top. It runs after each render, scroll and viewport resize while a row is open, and once more
// on closing, when the negative row number takes the extra height away and hides the widget.
void ActiveTradesTab::placeQuickRow()
{
    const int row = model_->quickCloseRow();
    const int extra = row >= 0 ? quickRowHeight() : 0;
    // Resizing a section can move the scroll bars or resize the viewport, which leads back here.
    // Skipping a height that already fits lets those nested calls come to an end.
    if (row >= 0 && view_->rowHeight(row) != extra) {
        view_->verticalHeader()->resizeSection(row, extra);
    }
    fitTableHeight(view_, static_cast<int>(open_.size()), 10);
    // The maximum must come fresh from fitTableHeight, which is told only the number of trades.
    // setFixedHeight overwrites it with the sum: with 400 fitted and 84 extra it becomes 484, and
    // without a new fit the next call would make it 568.
    view_->setFixedHeight(view_->maximumHeight() + extra);
    if (row < 0) {
        quickRow_->hide();
        return;
    }
    // Read after the heights are set, as they decide where the row lies. The position is relative
    // to the viewport and goes negative once the row is scrolled past the top.
    quickRow_->setGeometry(0, view_->rowViewportPosition(row), view_->viewport()->width(), extra);
    quickRow_->show();
    quickRow_->raise();
}

bool ActiveTradesTab::eventFilter(QObject* watched, QEvent* event)
{
    // The row's width and wrapped height follow the viewport, which can change size without the
    // tab doing so, for instance when a scroll bar appears. The event is passed on, so the table
    // still handles it.
    if (watched == view_->viewport() && event->type() == QEvent::Resize && model_->quickCloseRow() >= 0) {
        placeQuickRow();
    }
    return QWidget::eventFilter(watched, event);
}

void ActiveTradesTab::renderPanels()
{
    const auto selected =
        std::find_if(open_.begin(), open_.end(), [&](const TradePtr& t) { return t->id == selectedId_; });
    // With no match, the first in the list stands in, which is the newest opened. selectedId_
    // isn't written here, so until the user picks a trade the panels move on to each newer one.
    const TradePtr trade = selected != open_.end() ? *selected : (open_.empty() ? TradePtr() : open_.front());
    model_->setHighlighted(trade ? trade->id : std::string());
    // takeAt hands over only the layout item; its widget stays a child of the panel and has to be
    // deleted as well, or old rows would remain on screen. This comes before the check for a trade
    // so that no stale checks are left without one.
    while (QLayoutItem* item = guardRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!trade) {
        return;
    }
    const Trade& t = *trade;
    summaryRows_[0]->setValue(t.setup.empty() ? QStringLiteral("N/A") : qstr(t.setup));
    summaryRows_[1]->setValue(t.session.empty() ? QStringLiteral("N/A") : qstr(sessionLabel(t.session)));
    // Tests whether there is a score, not its value: a stored 7 reads "7/10", none reads "N/A".
    summaryRows_[2]->setValue(t.confidenceScore ? QStringLiteral("%1/10").arg(*t.confidenceScore)
                                                : QStringLiteral("N/A"));
    summaryRows_[3]->setValue(QString::number(screenshotIndicator(t)));
    summaryRows_[4]->setValue(t.followedPlan ? QStringLiteral("Yes") : QStringLiteral("No"));
    summaryRows_[5]->setValue(trimmed(t.notes).empty() ? QStringLiteral("None") : QStringLiteral("Added"));

    using Status = ui::RuleCheckRow::Status;
    const auto addRow = [this](Status status, const QString& label, const QString& badge) {
        auto* row = new ui::RuleCheckRow;
        row->setObjectName(QStringLiteral("guardSnapshotRow"));
        row->setCheck(status, label, {}, badge);
        guardRows_->addWidget(row);
    };
    const std::pair<std::string_view, const char*> checks[] = {
        {kRuleAllowedSetup, "Setup allowed / plan matched"},
        {kRuleMaxRisk, "Planned risk within max"},
        {kRuleMinimumRR, "Minimum R:R passed"},
    };
    for (const auto& [rule, label] : checks) {
        // A rule without a counted check gets no line at all, rather than being shown as failed.
        if (const RuleCheck* check = checkNamed(t, rule)) {
            addRow(check->passed ? Status::Pass : Status::Fail, QString::fromLatin1(label),
                   check->passed ? QStringLiteral("Passed") : QStringLiteral("Failed"));
        }
    }
    // The recovery mode's default run of compliant trades.
    addRow(recoveryActive_ ? Status::Pass : Status::Warn, QStringLiteral("Risk Protocol status (3-trade)"),
           recoveryActive_ ? QStringLiteral("Active") : QStringLiteral("Inactive"));
}

// Moves the one quick-close row to this trade, dropping whatever was typed for another. The id is
// set before render, which puts the row in place and shows it, so that the scroll and the focus
// below have something to go to. The selected trade stays as it was.
void ActiveTradesTab::openQuickClose(const std::string& tradeId)
{
    quickCloseId_ = tradeId;
    busy_ = false;
    exitInput_->clear();
    feeInput_->clear();
    render();
    if (const int row = model_->quickCloseRow(); row >= 0) {
        // Aims at the column now at the left edge, so that bringing the row into view disturbs the
        // sideways scroll as little as possible. columnAt gives -1 where there is no column, hence
        // the lower limit of 0.
        view_->scrollTo(model_->index(row, std::max(0, view_->columnAt(0))));
    }
    exitInput_->setFocus(Qt::OtherFocusReason);
}

// Takes the row away without a full render, as the tiles and panels don't depend on it. The typed
// text stays in the hidden inputs until openQuickClose or reset clears it.
void ActiveTradesTab::closeQuickClose()
{
    quickCloseId_.clear();
    model_->setQuickCloseRowUnder({});
    placeQuickRow();
}

// Started by the button or by Enter in the exit price. The inputs go to the quickClose callback as
// read, with 0 for an empty exit price and NaN for an unreadable one; its result decides whether
// the row goes. On failure the row and its text stay for another try.
void ActiveTradesTab::runQuickClose()
{
    if (busy_ || quickCloseId_.empty()) {
        return;
    }
    // Set before the callback, so that a second click or Enter arriving while it runs does not
    // close the trade twice.
    busy_ = true;
    closeButton_->setEnabled(false);
    const double exit = numberOf(exitInput_->text());
    std::optional<double> fees;
    // Empty fees stay unset, which the callback can tell from a typed 0; numberOf alone would make
    // both 0.
    if (!feeInput_->text().trimmed().isEmpty()) {
        fees = numberOf(feeInput_->text());
    }
    // A copy, because the callback can lead to setTrades, which clears quickCloseId_ once the
    // trade is gone. The comparison afterwards closes the row only if it still belongs to this
    // trade and not to one opened meanwhile.
    const std::string id = quickCloseId_;
    const bool closed = actions_.quickClose(id, exit, fees);
    busy_ = false;
    closeButton_->setEnabled(true);
    if (closed && quickCloseId_ == id) {
        closeQuickClose();
    }
}

} // namespace qm
