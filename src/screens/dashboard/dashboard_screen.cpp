/*
 * Builds the dashboard's widgets once, then keeps them up to date: render fills, shows, hides and
 * moves them according to props_ and visible_. setProps, setVisibleWidgets and reloadLayout change
 * that state and go through render, which does nothing before the first props arrive. A scope
 * without trades gets the empty page, one with trades gets the cards chosen by the user. Clicks
 * leave through actions_ or change visible_, while opened_ remembers the violations already looked
 * at. The two overlays hang on the window's top widget, are made on first use, and are deleted by
 * this page.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/responsive.h"
#include "app/ui/widgets.h"
#include "engine/dashboard_snapshot.h"
#include "engine/equity_range.h"
#include "screens/dashboard/customize_panel.h"
#include "screens/dashboard/dashboard_layout.h"
#include "screens/dashboard/dashboard_style.h"
#include "screens/dashboard/equity_curve_widget.h"
#include "screens/dashboard/insight_and_checklist.h"
#include "screens/dashboard/needs_attention_widget.h"
#include "screens/dashboard/recent_trades_widget.h"
#include "screens/dashboard/risk_widgets.h"
#include "screens/dashboard/status_strip.h"
#include "screens/dashboard/summary_cards.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// The frame comes back without a parent. Adding it to a layout hands it to the widget that layout
// serves, so the caller has to do that for it to be freed.
QFrame* placeholder(const QString& title, const QString& text)
{
    auto* frame = new QFrame;
    frame->setProperty("dashed", QStringLiteral("true"));
    frame->setObjectName(QStringLiteral("emptyPlaceholder"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 22, 16, 22);
    auto* heading = ui::makeLabel(title, QStringLiteral("value"));
    heading->setAlignment(Qt::AlignCenter);
    auto* note = ui::makeLabel(text, QStringLiteral("faint"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(note);
    return frame;
}

QString tileMoney(const std::optional<double>& v)
{
    // A missing figure shows as a dash, which keeps it apart from a real zero.
    return v ? ui::compactMoney(*v) : QStringLiteral("-");
}

ui::Tone toneOf(double v)
{
    // Exactly zero is neutral; 0.01 is already positive and -0.01 negative.
    return v > 0 ? ui::Tone::Positive : v < 0 ? ui::Tone::Negative : ui::Tone::Neutral;
}

} // namespace

// Creates the widgets and wires their clicks, but shows no account data yet; that waits for
// setProps. The order matters near the end: insight_ and layout_ must exist before buildRows,
// which puts the one into the other.
DashboardScreen::DashboardScreen(DashboardActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    setStyleSheet(dash::styleSheet());
    // Stands in until setProps reads the list stored for the account.
    visible_ = defaultDashboardWidgets();

    header_ = new ui::PageHeader({}, QStringLiteral("Dashboard"),
                                 QStringLiteral("Operational risk desk. Know if you can trade."));
    addFirstTrade_ = new ui::PrimaryButton(QStringLiteral("+ Log a Trade"));
    addFirstTrade_->setObjectName(QStringLiteral("dashboardLogFirstTrade"));
    customizeButton_ = ui::makeButton(QStringLiteral("Customize"), QStringLiteral("ghost"));
    customizeButton_->setObjectName(QStringLiteral("dashboardCustomize"));
    logTradeButton_ = new ui::PrimaryButton(QStringLiteral("Log Trade"));
    logTradeButton_->setObjectName(QStringLiteral("dashboardLogTrade"));
    for (QPushButton* b : {addFirstTrade_, logTradeButton_}) {
        connect(b, &QPushButton::clicked, this, [this] { actions_.logTrade(); });
    }
    connect(customizeButton_, &QPushButton::clicked, this, [this] {
        // The panel is made on the first click and kept for later ones. Its callbacks capture this
        // page, which is why the destructor has to delete it.
        if (!customize_) {
            dash::CustomizeActions a;
            a.toggleWidget = [this](const QString& id, bool on) {
                QStringList ids = visible_;
                // The id is taken out first in both cases, so switching on a widget that is
                // already listed moves it to the end and cannot list it twice.
                ids.removeAll(id);
                if (on) {
                    ids << id;
                }
                setVisibleWidgets(ids.isEmpty() ? QStringList{} : ids, true);
            };
            a.applyPreset = [this](std::string_view key) {
                for (const auto& preset : layoutPresets()) {
                    // The preset's list replaces the current one as a whole; nothing from the
                    // earlier choice is kept.
                    if (preset.key == key) {
                        setVisibleWidgets(preset.widgets, true);
                    }
                }
            };
            a.setShowInsight = [this](bool on) { actions_.setShowMainInsight(on); };
            a.setFocus = [this](MainInsightFocus focus) { actions_.setMainInsightFocus(focus); };
            a.reset = [this] {
                setVisibleWidgets(defaultDashboardWidgets(), true);
                services_.toasts.success(QStringLiteral("Dashboard reset to default."));
            };
            // Switches, presets and reset have already been stored by setVisibleWidgets, so this
            // writes the current list once more, confirms it and closes the panel.
            a.save = [this] {
                writeDashboardLayout(services_.preferences, layoutKey_, visible_);
                services_.toasts.success(QStringLiteral("Dashboard layout saved."));
                customize_->hide();
            };
            // host() is asked here and not in the constructor, because the page may not have been
            // placed in the window's widget tree by then.
            customize_ = new dash::CustomizePanel(host(), std::move(a));
        }
        // Needed on every opening: the insight settings may have changed through setProps while
        // the panel was closed, and setProps does not pass them on to it.
        customize_->setState(visible_, props_.showMainInsight, props_.mainInsightFocus);
        customize_->open();
    });
    header_->addAction(addFirstTrade_);
    header_->addAction(customizeButton_);
    header_->addAction(logTradeButton_);

    scopeRow_ = new QWidget;
    auto* scope = new QHBoxLayout(scopeRow_);
    scope->setContentsMargins(0, 0, 0, 0);
    // Created without text; render puts the account name on it.
    scopeActive_ = ui::makeButton({}, QStringLiteral("choice"));
    scopeActive_->setObjectName(QStringLiteral("scopeActive"));
    scopeAll_ = ui::makeButton(QStringLiteral("All accounts"), QStringLiteral("choice"));
    scopeAll_->setObjectName(QStringLiteral("scopeAll"));
    connect(scopeActive_, &QPushButton::clicked, this, [this] { actions_.setScope(DashboardScope::Active); });
    connect(scopeAll_, &QPushButton::clicked, this, [this] { actions_.setScope(DashboardScope::All); });
    scopeNote_ = ui::makeLabel(
        QStringLiteral("All-account view is for review only. Risk Guard and logging still use the active account."),
        QStringLiteral("faint"));
    scopeNote_->setObjectName(QStringLiteral("scopeNote"));
    scope->addWidget(scopeActive_);
    scope->addWidget(scopeAll_);
    scope->addSpacing(10);
    scopeNote_->setWordWrap(true);
    scope->addWidget(scopeNote_, 1);
    scope->addStretch(0);

    checklist_ = new dash::ChecklistCard([this](std::string_view target) { openTarget(target); },
                                         [this] {
                                             // The preference is written before render, because
                                             // render reads it back to decide whether the card
                                             // stays.
                                             dismissChecklist(services_.preferences);
                                             render();
                                         });
    insight_ = new dash::MainInsightCard([this] { actions_.openAnalytics(); }, [this] { actions_.logTrade(); });

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(18);
    layout_->addWidget(header_);
    layout_->addWidget(scopeRow_);
    layout_->addWidget(checklist_);
    buildEmptyState(layout_);
    buildRows(layout_);
    layout_->addStretch(1);
}

// Both overlays hold callbacks that capture this page, so they must not outlive it. An overlay
// that was never opened is null, and deleting null does nothing.
DashboardScreen::~DashboardScreen()
{
    // The overlays live on the window; they go with the page.
    delete modal_.data();
    delete customize_.data();
}

// Null until the list has been opened for the first time.
dash::AttentionModal* DashboardScreen::attentionModal() const
{
    return modal_.data();
}

// Null until Customize has been clicked for the first time.
dash::CustomizePanel* DashboardScreen::customizePanel() const
{
    return customize_.data();
}

// Builds the page shown while the scope has no trades: seven figure tiles, then a card with three
// placeholders and the ways to get started. The tiles stay blank here; render fills them.
void DashboardScreen::buildEmptyState(QVBoxLayout* layout)
{
    emptyState_ = new QWidget;
    emptyState_->setObjectName(QStringLiteral("dashboardEmptyState"));
    auto* v = new QVBoxLayout(emptyState_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(18);
    // The order is a contract with render, which sets the tiles by index: 0 is the starting
    // balance, 6 the trading status. A label moved here needs its index moved there, and there
    // must be one label for each entry of tiles_.
    const QString labels[] = {QStringLiteral("Starting Balance"), QStringLiteral("Current Balance"),
                              QStringLiteral("Account Change"),   QStringLiteral("Today P&L"),
                              QStringLiteral("Daily Loss Rem."),  QStringLiteral("Max Loss Rem."),
                              QStringLiteral("Trading Status")};
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i] = new ui::StatTile(labels[i]);
        // Four tiles to a row: tile 3 ends the first row, and tile 6 lands in row 1, column 2.
        grid->addWidget(tiles_[i], static_cast<int>(i) / 4, static_cast<int>(i) % 4);
    }
    tiles_[6]->setObjectName(QStringLiteral("tradingStatusTile"));
    v->addLayout(grid);

    QVBoxLayout* body = nullptr;
    // makeCard hands back the card's inner layout through body, so the lines below can add to it.
    QFrame* ready = dash::makeCard({}, &body, QStringLiteral("journalReady"));
    body->setSpacing(12);
    body->addWidget(ui::makeLabel(QStringLiteral("Your journal is ready."), QStringLiteral("heading")));
    body->addWidget(ui::makeLabel(QStringLiteral("Log your first trade or import your history \u2014 the dashboard "
                                                 "fills in from your real data."),
                                  QStringLiteral("muted")));
    auto* places = new QHBoxLayout;
    places->setSpacing(12);
    places->addWidget(placeholder(QStringLiteral("Recent Trades"), QStringLiteral("No trades logged yet")));
    places->addWidget(placeholder(QStringLiteral("Equity Curve"),
                                  QStringLiteral("Log or import trades to build your equity curve")));
    places->addWidget(placeholder(QStringLiteral("Needs Attention"), QStringLiteral("No rule violations yet")));
    body->addLayout(places);
    auto* buttons = new QHBoxLayout;
    auto* first = new ui::PrimaryButton(QStringLiteral("Log First Trade"));
    first->setObjectName(QStringLiteral("logFirstTrade"));
    auto* import = ui::makeButton(QStringLiteral("Import Trades"), QStringLiteral("ghost"));
    import->setObjectName(QStringLiteral("importTrades"));
    auto* demo = ui::makeButton(QStringLiteral("Explore with demo data"), QStringLiteral("ghost"));
    demo->setObjectName(QStringLiteral("exploreDemoData"));
    connect(first, &QPushButton::clicked, this, [this] { actions_.logTrade(); });
    connect(import, &QPushButton::clicked, this, [this] { actions_.startImport(); });
    connect(demo, &QPushButton::clicked, this, [this] { actions_.loadSampleData(); });
    buttons->addWidget(first);
    buttons->addWidget(import);
    buttons->addWidget(demo);
    buttons->addStretch(1);
    body->addLayout(buttons);
    v->addWidget(ready);
    layout->addWidget(emptyState_);
}

// Adds the parts of the full page from top to bottom. It also adds insight_, which render later
// moves to wherever the current page wants it.
void DashboardScreen::buildRows(QVBoxLayout* layout)
{
    layout->addWidget(insight_);
    strip_ = new dash::StatusStrip([this] { actions_.logTrade(); }, [this] { actions_.activateRecoveryMode(); });
    layout->addWidget(strip_);

    disciplineOff_ = new QFrame;
    disciplineOff_->setObjectName(QStringLiteral("activeDisciplineOff"));
    auto* off = new QHBoxLayout(disciplineOff_);
    off->setContentsMargins(4, 0, 4, 0);
    auto* offText = ui::makeLabel(QStringLiteral("Active Discipline is off. Turn on one rule to add cooldowns, review "
                                                 "gates, or trade caps based on your own rules."),
                                  QStringLiteral("muted"));
    offText->setWordWrap(true);
    off->addWidget(offText, 1);
    auto* openSettings = ui::makeButton(QStringLiteral("Open Settings"), QStringLiteral("link"));
    openSettings->setObjectName(QStringLiteral("disciplineOpenSettings"));
    connect(openSettings, &QPushButton::clicked, this, [this] { actions_.navigate("settings"); });
    off->addWidget(openSettings);
    layout->addWidget(disciplineOff_);

    summary_ = new dash::SummaryCards;
    layout->addWidget(summary_);

    upperRow_ = new QWidget;
    upperLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, upperRow_);
    auto* upper = upperLayout_;
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(14);
    equity_ = new dash::EquityCurveWidget;
    recent_ = new dash::RecentTradesWidget([this] { actions_.viewAllTrades(); },
                                           [this](const TradePtr& t) { actions_.selectTrade(t); });
    // The stretch factors share the row 3 to 2: of 1000 free pixels the curve gets about 600 and
    // the trades 400, within their size limits.
    upper->addWidget(equity_, 3);
    upper->addWidget(recent_, 2);
    layout->addWidget(upperRow_);

    lowerRow_ = new QWidget;
    lowerGrid_ = new QGridLayout(lowerRow_);
    lowerGrid_->setContentsMargins(0, 0, 0, 0);
    lowerGrid_->setSpacing(14);
    // The four lower cards get lowerRow_ as parent but no grid cell yet. placeLowerRow gives them
    // their cells, since these depend on which cards are chosen and on the column count.
    attentionList_ = new dash::AttentionListWidget([this] { openAttentionModal(); }, lowerRow_);
    protocol_ = new dash::RiskProtocolWidget([this] { actions_.activateRecoveryMode(); },
                                             [this] { actions_.cancelRecoveryMode(); }, lowerRow_);
    discipline_ = new dash::DisciplineScoreWidget(lowerRow_);
    guard_ = new dash::RiskGuardWidget(lowerRow_);
    layout->addWidget(lowerRow_);
    // Registered last because fitToWidth uses upperLayout_, lowerGrid_ and the four cards, which
    // must all be set by the time a width is reported.
    ui::onAvailableWidth(this, [this](int width) { fitToWidth(width); });
}

QWidget* DashboardScreen::host()
{
    // The window's top widget, where every overlay lives.
    for (QWidget* w = this; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("appRoot")) {
            return w;
        }
    }
    // Reached when no ancestor carries that name; the overlay then goes on the page's own
    // top-level window.
    return window();
}

// Takes over new data and draws it. The stored layout is read again only when the layout key
// changes, so ordinary updates of the same account leave visible_ alone. props_ must be set before
// render, which reads nothing else for the account.
void DashboardScreen::setProps(const DashboardProps& props)
{
    const QString key = dashboardLayoutKey(props.account.name);
    props_ = props;
    hasProps_ = true;
    if (key != layoutKey_) {
        layoutKey_ = key;
        visible_ = readDashboardLayout(services_.preferences, layoutKey_);
    }
    render();
}

// Picks up a layout that was changed in the preferences by other means than this page. Before the
// first props there is no account to read for, and setProps will do the reading.
void DashboardScreen::reloadLayout()
{
    if (!hasProps_) {
        return;
    }
    QStringList stored = readDashboardLayout(services_.preferences, layoutKey_);
    if (stored != visible_) {
        // Not stored again, since the list has just come from the preferences. An unchanged list
        // skips this call and with it a full render.
        setVisibleWidgets(std::move(stored), false);
    }
}

// The way the panel's changes and reloadLayout replace the chosen widgets. With store set, the
// list goes to the preferences under the current layout key before anything is redrawn.
void DashboardScreen::setVisibleWidgets(QStringList ids, bool store)
{
    visible_ = std::move(ids);
    if (store) {
        writeDashboardLayout(services_.preferences, layoutKey_, visible_);
    }
    // Keeps the switches right after a preset, a reset or a reload, where the change did not come
    // from the switch itself.
    if (customize_) {
        customize_->setState(visible_, props_.showMainInsight, props_.mainInsightFocus);
    }
    render();
}

// Brings the whole page in line with props_, visible_ and opened_. The shared parts come first:
// header, scope, checklist and insight. Then the empty page fills its tiles and returns, while the
// full page goes on to feed its cards. It can be called at any time and as often as needed.
void DashboardScreen::render()
{
    if (!hasProps_) {
        return;
    }
    const DashboardProps& p = props_;
    // Gives the reference below a list to refer to when scopeTrades is null; being static, it
    // outlives the call.
    static const std::vector<TradePtr> noTrades;
    const std::vector<TradePtr>& trades = p.scopeTrades ? *p.scopeTrades : noTrades;
    const AccountStatus& f = p.figures;
    // Points into props_ and is null without an active plan, so it must not be kept beyond this
    // call.
    const Plan* plan = p.activePlan ? &*p.activePlan : nullptr;
    const Instant now = services_.clock.now();
    // Judged by the trades of the chosen scope, so changing the scope can switch between the empty
    // and the full page.
    const bool empty = trades.empty();

    // Header, scope, checklist.
    header_->setSubtitle(empty ? QStringLiteral("Track performance. Manage risk. Build consistency.")
                               : QStringLiteral("Operational risk desk. Know if you can trade."));
    addFirstTrade_->setVisible(empty);
    customizeButton_->setVisible(!empty);
    logTradeButton_->setVisible(!empty);
    scopeRow_->setVisible(p.multipleAccounts);
    const QString accountName = ui::qstr(p.account.name).trimmed();
    scopeActive_->setText(accountName.isEmpty() ? QStringLiteral("Active account") : accountName);
    ui::setStyleRole(scopeActive_, "active", p.scope == DashboardScope::Active ? "true" : "false");
    ui::setStyleRole(scopeAll_, "active", p.scope == DashboardScope::All ? "true" : "false");
    scopeNote_->setVisible(empty || p.scope == DashboardScope::All);

    ChecklistInputs in;
    in.account = &p.account;
    in.activePlan = plan;
    in.scope = trades;
    in.hasBackup = p.hasBackup;
    in.playbooks = p.playbookCount;
    in.templates = p.templateCount;
    in.assumptions = p.assumptionCount;
    const auto items = gettingStartedItems(in);
    // The card goes away for either reason: the user dismissed it, or its steps are complete. The
    // result is kept because disciplineOff_ below depends on it.
    checklistShown_ = !checklistDismissed(services_.preferences) && !checklistProgress(items).complete();
    checklist_->setVisible(checklistShown_);
    if (checklistShown_) {
        checklist_->setItems(items);
    }

    // The insight sits under the checklist on the full page, last on the empty one. Moved only when
    // it is elsewhere: a change to the layout lays out the whole page again.
    const int insightAt = layout_->indexOf(empty ? static_cast<QWidget*>(emptyState_) : checklist_) + 1;
    if (layout_->indexOf(insight_) != insightAt) {
        layout_->removeWidget(insight_);
        // The index is worked out again because the removal shifts what follows. Going from the
        // full to the empty page, the insight stands at 3 and the empty state at 4; once the
        // insight is out, the empty state is at 3 and the insight goes in at 4, not at 5.
        layout_->insertWidget(layout_->indexOf(empty ? static_cast<QWidget*>(emptyState_) : checklist_) + 1, insight_);
    }
    DashboardSnapshotInputs inputs;
    inputs.scope = trades;
    inputs.status = &f;
    inputs.protocol = &p.recoveryMode;
    inputs.plan = plan;
    inputs.focus = p.mainInsightFocus;
    inputs.opened = &opened_;
    inputs.now = now;
    // A ready snapshot is used only while no violation has been opened, because opened_ is an
    // input to the calculation. It is copied, so the moves out of snap further down leave the one
    // in props_ intact.
    DashboardSnapshot snap = p.snapshot && opened_.empty() ? *p.snapshot : snapshotDashboard(inputs);
    // Handled before the two pages part, since the insight appears on both.
    insight_->setVisible(p.showMainInsight);
    if (p.showMainInsight) {
        insight_->setInsight(snap.insight, p.mainInsightFocus);
    }

    // Each part is shown or hidden once, as it ends up: showing a part only to hide it again lays
    // the page out twice.
    emptyState_->setVisible(empty);
    strip_->setVisible(!empty && shows("safeToTrade"));
    // The hint waits until the checklist is gone and disappears once any behavior rule is on.
    disciplineOff_->setVisible(!empty && !checklistShown_ && !anyBehaviorRuleEnabled(p.account));
    summary_->setVisible(!empty);
    // The row stays while either of its two widgets is chosen. Each is shown or hidden by itself
    // further down.
    upperRow_->setVisible(!empty && (shows("equityCurve") || shows("recentTrades")));
    if (empty) {
        lowerRow_->setVisible(false); // else as its cards say (placeLowerRow)
        // The indexes follow the labels in buildEmptyState. Balances carry no tone, while the two
        // results are colored by their sign.
        tiles_[0]->setValue(ui::compactMoney(p.account.startingBalance));
        tiles_[1]->setValue(ui::compactMoney(f.currentBalance));
        tiles_[2]->setValue(ui::compactMoney(f.accountPnl), toneOf(f.accountPnl));
        tiles_[3]->setValue(ui::compactMoney(f.todayPnl), toneOf(f.todayPnl));
        tiles_[4]->setValue(tileMoney(f.dailyLossRemaining));
        tiles_[5]->setValue(tileMoney(f.distanceToMaxLoss));
        if (f.safeToTrade == SafeToTrade::Stop) {
            tiles_[6]->setValue(QStringLiteral("LOCKED"), ui::Tone::Negative);
            tiles_[6]->setNote(QStringLiteral("Limit reached"));
        } else if (f.safeToTrade == SafeToTrade::Caution) {
            tiles_[6]->setValue(QStringLiteral("LIMITED"), ui::Tone::Warning);
            tiles_[6]->setNote(QStringLiteral("Daily buffer low"));
        } else {
            tiles_[6]->setValue(QStringLiteral("SAFE"), ui::Tone::Positive);
            tiles_[6]->setNote(QStringLiteral("Within risk limits"));
        }
        // The full page's cards are hidden from here on, so they are not given any figures.
        return;
    }

    // Moved into a member, as several cards below need it. After this line read op_, not snap.op.
    op_ = std::move(snap.op);
    strip_->setStatus(op_, p.recoveryMode);

    dash::SummaryFigures sf;
    sf.status = f;
    sf.last30DaysPnl = snap.last30DaysPnl;
    sf.averageR = snap.averageR;
    sf.dailyCap = dashboardDailyLossCap(p.account);
    // The row itself stays visible on the full page; visible_ goes along so that the cards can
    // follow the user's choice.
    summary_->setFigures(sf, visible_);

    equity_->setVisible(shows("equityCurve"));
    recent_->setVisible(shows("recentTrades"));
    // A hidden curve is not fed. Switching it on goes through setVisibleWidgets and so through
    // render, which hands it fresh input then.
    if (shows("equityCurve")) {
        dash::EquityCurveInput eq;
        eq.series = p.equitySeries;
        for (std::size_t i = 0; i < kEquityRanges.size(); ++i) {
            // Both arrays run in step: entry i of rangeCuts belongs to entry i of kEquityRanges.
            eq.cutByRange[i] = snap.rangeCuts[i];
        }
        // The adjustment belongs to the starting point: a balance of 10000 with an adjustment of
        // 500 starts the curve at 10500.
        eq.startingEquity = p.account.startingBalance + p.account.equityAdjustment;
        eq.netPnl = f.netPnl;
        equity_->setInput(eq);
    }
    if (shows("recentTrades")) {
        recent_->setTrades(std::move(snap.recentTrades));
    }

    // Stored before the modal is refreshed, because openAttentionModal takes its total from
    // attention_.
    attention_ = std::move(snap.attention);
    attentionList_->setList(attention_);
    // An open list would otherwise go on showing the rows of the earlier data. As it is not
    // hidden, the call replaces its content without opening it again.
    if (modal_ && !modal_->isHidden()) {
        openAttentionModal();
    }
    protocol_->setProtocol(p.recoveryMode, op_.topViolatedRule);
    dash::DisciplineFigures df;
    df.score = trades.empty() ? std::nullopt : std::optional<double>(f.avgDiscipline);
    df.closedTrades = f.closedTrades;
    df.protocol = p.recoveryMode;
    df.topViolatedRule = op_.topViolatedRule;
    discipline_->setFigures(df);
    dash::RiskGuardFigures gf;
    gf.op = op_;
    gf.distanceToMaxLoss = f.distanceToMaxLoss;
    gf.dailyLossRemaining = f.dailyLossRemaining;
    gf.dailyLimit = dashboardDailyLossCap(p.account);
    gf.totalLimit = dashboardTotalLossCap(p.account);
    gf.floor = f.maxLossFloor;
    guard_->setFigures(gf);
    // Decides which lower cards are in the grid and whether their row shows at all.
    placeLowerRow();
}

// The short way after a violation has been opened: it recalculates the attention list from the
// current props and updates the card and an open modal, without laying out or feeding the rest of
// the page.
void DashboardScreen::renderAttention()
{
    static const std::vector<TradePtr> noTrades;
    const std::vector<TradePtr>& trades = props_.scopeTrades ? *props_.scopeTrades : noTrades;
    attention_ = needsAttention(trades, props_.figures.safeToTrade, services_.clock.now(), opened_);
    attentionList_->setList(attention_);
    if (modal_ && !modal_->isHidden()) {
        openAttentionModal();
    }
}

// Gives the chosen lower cards their cells, in the order of the table below. lowerColumns_ must be
// at least 1, as it is used as a divisor.
void DashboardScreen::placeLowerRow()
{
    const std::pair<QWidget*, const char*> cards[] = {{attentionList_, "needsAttention"},
                                                      {protocol_, "riskProtocol"},
                                                      {discipline_, "disciplineScore"},
                                                      {guard_, "riskGuard"}};
    // The cards shown, one bit each, and the columns: the grid is filled again only when they
    // change (filling it lays the page out again).
    int placement = lowerColumns_ << 4;
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        placement |= shows(cards[i].second) ? 1 << i : 0;
    }
    if (placement != lowerPlacement_) {
        lowerPlacement_ = placement;
        int slot = 0;
        for (const auto& [widget, id] : cards) {
            lowerGrid_->removeWidget(widget);
            if (shows(id)) {
                // Slots are counted over the shown cards only, so a hidden card leaves no gap.
                // With two columns, the third card shown has slot 2 and goes to row 1, column 0.
                lowerGrid_->addWidget(widget, slot / lowerColumns_, slot % lowerColumns_);
                widget->show();
                ++slot;
            } else {
                widget->hide();
            }
        }
    }
    // The mask drops the column bits, which are set even when no card is chosen. This runs even
    // when the placement is unchanged, because render hides the row on the empty page without
    // touching lowerPlacement_.
    lowerRow_->setVisible((placement & 0xf) != 0);
}

// Serves both to open the list and to refresh it while it is open. The content is gathered anew
// from props_, opened_ and attention_ on each call, so attention_ has to be current beforehand.
void DashboardScreen::openAttentionModal()
{
    if (!modal_) {
        modal_ = new dash::AttentionModal(host(), [this](const ViolationRow& row) { openViolation(row); });
    }
    static const std::vector<TradePtr> noTrades;
    const std::vector<TradePtr>& trades = props_.scopeTrades ? *props_.scopeTrades : noTrades;
    dash::AttentionModalContent content;
    content.safeToTrade = props_.figures.safeToTrade;
    for (const auto& t : trades) {
        // Null entries in the trade list are passed over and not counted.
        content.openTrades += t && t->isOpen() ? 1 : 0;
    }
    content.rows = violationRows(trades, opened_);
    content.opened = static_cast<int>(opened_.size());
    content.total = attention_.totalViolations;
    modal_->setContent(std::move(content));
    // Skipped during a refresh, when the modal is already showing.
    if (modal_->isHidden()) {
        modal_->open();
    }
}

void DashboardScreen::openViolation(const ViolationRow& row)
{
    // Comes before renderAttention, which hands opened_ to the calculation of the list. It also
    // makes later renders calculate their own snapshot instead of using the ready one.
    opened_.insert(row.key);
    renderAttention();
    actions_.selectTrade(row.trade);
}

// Maps a checklist step to an action. Two targets have actions of their own; any other text is
// passed to navigate unchanged.
void DashboardScreen::openTarget(std::string_view target)
{
    if (target == "new") {
        actions_.logTrade();
    } else if (target == "trades") {
        actions_.viewAllTrades();
    } else {
        actions_.navigate(target);
    }
}

void DashboardScreen::fitToWidth(int width)
{
    // The curve and the recent trades side by side when there is room, else one above the other;
    // the four lower cards two by two, or in one column on a narrow window.
    const auto direction = width >= 1100 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (upperLayout_->direction() != direction) {
        upperLayout_->setDirection(direction);
    }
    const int columns = width >= 900 ? 2 : 1;
    // Most resizes stay on the same side of the limit and end here without touching the grid.
    if (columns != lowerColumns_) {
        lowerColumns_ = columns;
        placeLowerRow();
    }
}

void DashboardScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous event comes from the window system, for example when the window is minimized.
    // The user has not left the page then, so the opened issues and the modal are kept.
    if (!event->spontaneous()) {
        // Leaving the page forgets which issues were opened from the list.
        opened_.clear();
        // The modal is a child of the window's top widget, not of this page, so it would stay on
        // screen if it were not hidden here.
        if (modal_) {
            modal_->hide();
        }
    }
}

} // namespace qm
