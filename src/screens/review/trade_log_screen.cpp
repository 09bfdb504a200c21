/*
 * Builds the Trade Log page once and afterwards only feeds it new data. Props come in through
 * setProps while the page is on screen, or startVisit when it is shown; both go through
 * applyProps, which passes the trades to the tabs, then takeRequests, then render, which sets
 * visibility, tiles and the current tab. What the user does in a tab returns through callbacks,
 * either to the root's actions or to this screen for day filters, drill-downs and quick closes.
 * Trade lists are compared by pointer to avoid repeating work on an unchanged list.
 */
#include "screens/review/trade_log_screen.h"

#include "app/formatting.h"
#include "app/ui/responsive.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/account_status.h"
#include "engine/format.h"
#include "engine/stats.h"
#include "screens/review/active_trades_tab.h"
#include "screens/review/calendar_tab.h"
#include "screens/review/charts_tab.h"
#include "screens/review/closed_trades_tab.h"
#include "screens/import/import_wizard.h"
#include "screens/review/trade_table_view.h"
#include "screens/trade_questions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

using ui::qstr;

// A null button leaves the panel with title and text alone. With a button, the trailing stretch
// keeps it at its own width on the left instead of filling the row.
QWidget* messagePanel(const QString& name, const QString& title, const QString& text, QPushButton* button)
{
    auto* panel = ui::makeSurface(QStringLiteral("card"));
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(10);
    layout->addWidget(ui::makeLabel(title, QStringLiteral("heading")));
    auto* body = ui::makeLabel(text, QStringLiteral("muted"));
    body->setWordWrap(true);
    layout->addWidget(body);
    if (button) {
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        layout->addLayout(row);
    }
    return panel;
}

} // namespace

// The callbacks given to the tabs capture this screen, so they rely on the tabs not outliving it;
// the tabs end up as its child widgets, which Qt destroys with it.
TradeLogScreen::TradeLogScreen(TradeLogActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("tradeLogScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    auto* header = new ui::PageHeader(
        QStringLiteral("Trade Log"), QStringLiteral("Review trades, days, and patterns."),
        QStringLiteral("Explore performance by day, review closed trades, and identify your edge."));
    auto* import = ui::makeButton(QStringLiteral("Import Trades"), QStringLiteral("secondary"));
    import->setObjectName(QStringLiteral("tradeLogImport"));
    connect(import, &QPushButton::clicked, this, [this] { openImport(); });
    header->addAction(import);
    layout->addWidget(header);

    auto* logFirst = new ui::PrimaryButton(QStringLiteral("Log Trade"));
    logFirst->setObjectName(QStringLiteral("noTradesLogTrade"));
    connect(logFirst, &QPushButton::clicked, this, [this] { actions_.logTrade(); });
    noTrades_ =
        messagePanel(QStringLiteral("noTradesYet"), QStringLiteral("No trades yet."),
                     QStringLiteral("Log your first trade to begin tracking R:R, risk, leverage, discipline "
                                    "score, and rule flags."),
                     logFirst);
    layout->addWidget(noTrades_);

    content_ = new QWidget;
    auto* content = new QVBoxLayout(content_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    // Five tiles a row, fewer on a narrow window.
    auto* tiles = new ui::FlowGrid(5);
    tiles->setObjectName(QStringLiteral("tradeLogTiles"));
    tiles->setSpacing(12);
    pnlTile_ = new ui::StatTile(QStringLiteral("Total P&L"));
    tradesTile_ = new ui::StatTile(QStringLiteral("Total Trades"));
    winRateTile_ = new ui::StatTile(QStringLiteral("Win Rate"));
    profitFactorTile_ = new ui::StatTile(QStringLiteral("Profit Factor"));
    feesTile_ = new ui::StatTile(QStringLiteral("Fees Tracked"));
    pnlTile_->setObjectName(QStringLiteral("tileTotalPnl"));
    tradesTile_->setObjectName(QStringLiteral("tileTotalTrades"));
    winRateTile_->setObjectName(QStringLiteral("tileWinRate"));
    profitFactorTile_->setObjectName(QStringLiteral("tileProfitFactor"));
    feesTile_->setObjectName(QStringLiteral("tileFeesTracked"));
    for (ui::StatTile* tile : {pnlTile_, tradesTile_, winRateTile_, profitFactorTile_, feesTile_}) {
        tiles->addTile(tile);
    }
    content->addWidget(tiles);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    const std::pair<Tab, const char*> names[] = {{Tab::Active, "Active Trades"},
                                                 {Tab::Calendar, "Calendar"},
                                                 {Tab::Closed, "Closed Trades"},
                                                 {Tab::Charts, "Charts"}};
    for (const auto& [tab, label] : names) {
        auto* button = ui::makeButton(QString::fromLatin1(label), QStringLiteral("choice"));
        button->setObjectName(QStringLiteral("tradeLogTab"));
        connect(button, &QPushButton::clicked, this, [this, tab] { setTab(tab); });
        // The button's place in the array is the numeric value of its tab, which is how render
        // finds the one to mark active.
        tabButtons_[static_cast<std::size_t>(tab)] = button;
        bar->addWidget(button);
        if (tab == Tab::Active) {
            activeBadge_ = ui::makeLabel({}, QStringLiteral("badge"));
            activeBadge_->setObjectName(QStringLiteral("activeTradesBadge"));
            bar->addWidget(activeBadge_);
        }
    }
    bar->addStretch(1);
    content->addLayout(bar);

    tabs_ = new QStackedWidget;
    ActiveTradesTab::Actions activeActions;
    activeActions.manage = [this](const TradePtr& t) { actions_.selectTrade(t); };
    activeActions.quickClose = [this](const std::string& id, double exit, std::optional<double> fees) {
        return quickClose(id, exit, fees);
    };
    activeActions.logTrade = [this] { actions_.logTrade(); };
    active_ = new ActiveTradesTab(std::move(activeActions));
    ClosedTradesTab::Actions closedActions;
    closedActions.setSearchText = [this](std::string text) { actions_.setSearchText(std::move(text)); };
    closedActions.selectTrade = [this](const TradePtr& t) { actions_.selectTrade(t); };
    // The question comes first: a refusal short-circuits to false and the root is not asked to
    // delete anything.
    closedActions.deleteTrade = [this](const std::string& id) {
        return services_.dialogs.ask(deleteTradeQuestion()) && actions_.deleteTrade(id);
    };
    closed_ = new ClosedTradesTab(std::move(closedActions), services_);
    // The trader's own column widths and order, kept on this computer.
    const std::pair<QTableView*, Preference> tables[] = {
        {active_->findChild<QTableView*>(QStringLiteral("activeTradesTable")), Preference::ActiveTradesColumns},
        {closed_->findChild<QTableView*>(QStringLiteral("closedTradesTable")), Preference::ClosedTradesColumns}};
    // findChild gives null when a tab has no table of that name; the column memory is then skipped
    // for that table.
    for (const auto& [table, key] : tables) {
        if (table) {
            rememberColumns(table, services_.preferences, key);
        }
    }
    // Pages must be added in the order of the Tab values, because render uses the value as the
    // stack index: Active 0, Calendar 1, Closed 2, Charts 3. The order in which the tabs are
    // constructed does not matter.
    tabs_->addWidget(active_);
    CalendarTab::Actions calendarActions;
    calendarActions.now = [this] { return services_.clock.now(); };
    calendarActions.openTrade = [this](const TradePtr& t) { actions_.selectTrade(t); };
    calendarActions.showDay = [this](const std::string& dayKey) { setDayFilter(dayKey); };
    calendar_ = new CalendarTab(std::move(calendarActions));
    tabs_->addWidget(calendar_);
    tabs_->addWidget(closed_);
    charts_ = new ChartsTab({[this](std::string_view dimension, std::string_view label) {
        applyDrillDown(dimension, label);
    }});
    tabs_->addWidget(charts_);
    content->addWidget(tabs_);
    layout->addWidget(content_);
    layout->addStretch(1);
    // Brings visibility and the marked tab in line with the starting state before any props
    // arrive.
    render();
}

void TradeLogScreen::setProps(const TradeLogProps& props)
{
    applyProps(props);
    takeRequests(); // a request made while the page is on screen
    render();
}

// Hands the props on without choosing a tab or drawing the page; both callers finish with render.
void TradeLogScreen::applyProps(const TradeLogProps& props)
{
    props_ = props;
    // Once made, the wizard is kept after closing, so it receives new props even while hidden.
    if (importWizard_) {
        importWizard_->setProps(importProps());
    }
    // A search keystroke hands the same account trades again; walking 100,000 of them for the
    // open ones is only worth it when they changed.
    if (props_.accountTrades != openFrom_) {
        // The test is on the pointer, so a changed set of trades has to arrive as a new list
        // object. Keeping the old pointer also keeps that list alive, so a new list cannot turn up
        // at the same address and pass for the old one.
        openFrom_ = props_.accountTrades;
        openTrades_.clear();
        if (props_.accountTrades) {
            for (const TradePtr& t : *props_.accountTrades) {
                if (t->isOpen()) {
                    openTrades_.push_back(t);
                }
            }
        }
    }
    active_->setTrades(openTrades_, props_.recoveryMode.active);
    calendar_->setTrades(props_.accountTrades);
    charts_->setInputs({props_.accountTrades, props_.allTrades, props_.playbooks, props_.activeAccountName,
                        props_.multipleAccounts, ui::formatDefaults().currency});
    closed_->setTrades(props_.searchedTrades, props_.accountTrades, props_.searchText);
}

// The order matters. The props go in first so that the tab choice sees the new open trades. The
// requests come after the tab choice and after closeImport; otherwise a charts request would be
// overruled and a wizard just opened by a request would be closed again.
void TradeLogScreen::startVisit(const TradeLogProps& props)
{
    applyProps(props);
    tab_ = hasOpenTrade() ? Tab::Active : Tab::Calendar;
    closeImport();
    active_->reset();
    closed_->startVisit();
    calendar_->startVisit();
    charts_->startVisit();
    takeRequests();
    render();
}

// A request is a number that differs from the one last seen, not a flag to be cleared. With 0 seen
// and 1 in the props, the wizard opens and 1 is remembered; the same props handed in again do
// nothing.
void TradeLogScreen::takeRequests()
{
    if (props_.importRequest != seenImportRequest_) {
        // Remembered before opening, so that props arriving during the opening would not count as
        // a second request.
        seenImportRequest_ = props_.importRequest;
        openImport();
    }
    if (props_.chartsRequest != seenChartsRequest_) {
        seenChartsRequest_ = props_.chartsRequest;
        // Sets the tab directly, without setTab, since both callers render straight afterwards.
        tab_ = Tab::Charts;
    }
}

ImportWizardProps TradeLogScreen::importProps() const
{
    ImportWizardProps props;
    props.accountTrades = props_.accountTrades;
    props.tradingTimezone = props_.settings.tradingTimezone;
    props.accountName = props_.activeAccountName;
    return props;
}

// The wizard is made here and not in the constructor because window() finds the main window only
// once this page has been placed inside it. Later openings reuse the same wizard with current
// props.
void TradeLogScreen::openImport()
{
    if (!importWizard_) {
        // Over the whole window, with the other dialogs: the main window's central widget.
        auto* mainWindow = qobject_cast<QMainWindow*>(window());
        // Falls back to the top-level window itself when that is not a QMainWindow or has no
        // central widget.
        QWidget* host = mainWindow && mainWindow->centralWidget() ? mainWindow->centralWidget() : window();
        ImportWizardActions actions;
        actions.importTrades = actions_.importTrades;
        actions.downloadBackup = actions_.downloadBackup;
        importWizard_ = new ImportWizard(host, std::move(actions), services_);
    }
    importWizard_->open(importProps());
}

void TradeLogScreen::closeImport()
{
    if (importWizard_ && !importWizard_->isHidden()) {
        importWizard_->close();
    }
}

bool TradeLogScreen::importWizardOpen() const
{
    // isHidden reports the wizard's own state. isVisible would also be false while a parent is
    // hidden, and an open wizard would then count as closed.
    return importWizard_ && !importWizard_->isHidden();
}

bool TradeLogScreen::hasOpenTrade() const
{
    return !openTrades_.empty();
}

void TradeLogScreen::setTab(Tab tab)
{
    tab_ = tab;
    render();
}

void TradeLogScreen::setDayFilter(const std::string& dayKey)
{
    // The filter is set before the tab changes, so the Closed Trades tab is already narrowed when
    // it comes up.
    closed_->setDayFilter(dayKey);
    setTab(Tab::Closed);
}

void TradeLogScreen::applyDrillDown(std::string_view dimension, std::string_view label)
{
    const DrillDown d = drillDown(dimension, label);
    // A drill-down without a search text passes an empty one.
    closed_->applyFresh(d.filters, d.searchText.value_or(std::string()));
    setTab(Tab::Closed);
}

void TradeLogScreen::render()
{
    // A null list and an empty one are treated alike: both show the first-trade panel.
    const bool any = props_.accountTrades && !props_.accountTrades->empty();
    noTrades_->setVisible(!any);
    content_->setVisible(any);
    // Leaves tiles and tabs as they were; they are hidden now and are brought up to date when
    // trades are present again.
    if (!any) {
        return;
    }
    renderTiles();
    const auto openCount = static_cast<int>(openTrades_.size());
    activeBadge_->setVisible(openCount > 0);
    activeBadge_->setText(QString::number(openCount));
    for (std::size_t i = 0; i < tabButtons_.size(); ++i) {
        ui::setStyleRole(tabButtons_[i], "active",
                         i == static_cast<std::size_t>(tab_) ? QStringLiteral("true")
                                                             : QStringLiteral("false"));
    }
    // Only the shown tab claims width: a wide table on another tab must not widen this one.
    for (int i = 0; i < tabs_->count(); ++i) {
        const bool current = i == static_cast<int>(tab_);
        tabs_->widget(i)->setSizePolicy(current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                        current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    tabs_->setCurrentIndex(static_cast<int>(tab_));
}

void TradeLogScreen::renderTiles()
{
    // The figures depend on the account trades only; a search or a filter does not touch them.
    if (tilesFrom_ == props_.accountTrades) {
        return;
    }
    // The figures and fees in the props are read only when the list pointer has changed, so new
    // figures take effect together with a new list.
    tilesFrom_ = props_.accountTrades;
    const AccountStatus& figures = props_.accountFigures;
    // A result of exactly zero takes the positive tone.
    pnlTile_->setValue(ui::money(figures.netPnl),
                       figures.netPnl >= 0 ? ui::Tone::Positive : ui::Tone::Negative);
    tradesTile_->setValue(QString::number(figures.closedTrades));
    // The win rate is on a scale of 0 to 100: 50 is shown as positive, 49.9 as neutral. A low rate
    // is not marked negative.
    winRateTile_->setValue(qstr(percent(figures.winRate, 1)),
                           figures.winRate >= 50 ? ui::Tone::Positive : ui::Tone::Neutral);
    profitFactorTile_->setValue(qstr(cappedProfitFactorText(figures.profitFactor, figures.closedTrades)));
    const double fees = props_.accountFees;
    // Without fees the tile disappears instead of showing zero.
    feesTile_->setVisible(fees > 0);
    feesTile_->setValue(ui::money(fees));
}

// Returns false at each point where the close stops: bad figures, a trade no longer open, or a
// refused question. Otherwise the answer is whatever the root's closeTrade returns.
bool TradeLogScreen::quickClose(const std::string& tradeId, double exitPrice, std::optional<double> fees)
{
    if (const auto problem = quickCloseProblem(exitPrice, fees)) {
        services_.dialogs.alert(*problem);
        return false;
    }
    // Searches the open trades alone, so an id whose trade has been closed in the meantime ends
    // here without a question.
    const auto it = std::find_if(openTrades_.begin(), openTrades_.end(),
                                 [&](const TradePtr& t) { return t->id == tradeId; });
    if (it == openTrades_.end()) {
        return false;
    }
    const TradePtr trade = *it; // the list may change while the question is open
    if (!services_.dialogs.ask(closeTradeQuestion(*trade, exitPrice))) {
        return false;
    }
    return actions_.closeTrade(tradeId, exitPrice, fees);
}

} // namespace qm
