// The dashboard on a running application: main insight, Needs Attention grouping and order with
// its modal, the equity curve's range cut, the protocol from the page, the all-accounts scope, the
// stored layout and the getting-started checklist.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "model/journal_ops.h"
#include "model/time.h"
#include "screens/dashboard/dashboard_layout.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/equity_curve_widget.h"
#include "screens/dashboard/needs_attention_widget.h"
#include "screens/dashboard/risk_widgets.h"
#include "app/ui/palette.h"
#include "ui/support/test_app.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

// Close times are counted back from this fixed instant, which keeps the 7-day and 30-day cuts and
// the expected dates independent of the day the tests run.
const Instant kNow = defaultStart(); // 2025-03-04T15:00:00Z

// Builds a failed check that isn't tied to a trade: tradeId stays unset. The default severity,
// High, is what the page counts as a warning; a critical one has to be asked for.
RuleCheck violation(const char* rule, Severity severity = Severity::High)
{
    RuleCheck c;
    c.id = std::string("check_") + rule;
    c.ruleName = rule;
    c.passed = false;
    c.severity = severity;
    c.message = std::string(rule) + " failed";
    return c;
}

// A closed trade of the active account, `daysAgo` days before now, with an R and its checks.
TradePtr trade(const Journal& j, int n, double r, std::chrono::hours ago, bool followed = true,
               std::vector<RuleCheck> checks = {})
{
    // Adding n to a twelve-digit base keeps the last group of the id at twelve digits: n = 7 ends
    // in 100000000007. Give each trade of a journal its own n. One R is worth $100, so r = -2
    // means a pnl of -200.
    Trade t = *closedTrade("trade_00000000-0000-4000-8000-" + std::to_string(100000000000 + n), j.activeAccountId,
                           r * 100, kNow - ago, r);
    t.followedPlan = followed;
    t.ruleChecks = std::move(checks);
    t.notes = "Planned entry";
    return std::make_shared<const Trade>(std::move(t));
}

// A journal of `trades` closed trades, every third of them on a second account, `spacing` apart.
Journal twoAccountJournal(int trades, std::chrono::hours spacing, double (*rOf)(int))
{
    // Trade i closes i times the spacing before now, so i = 1 is the newest and the last one the
    // oldest. With 24 trades 3 hours apart the closes run from 3 to 72 hours ago, and trades 3, 6,
    // 9 and so on belong to the second account.
    Journal j = setUpJournal(kNow, 50000);
    Account other = j.account;
    other.id = "acct_00000000-0000-4000-8000-0000000000b2";
    other.name = "Apex 50K";
    j.accounts.push_back(other);
    for (int i = 1; i <= trades; ++i) {
        Trade t = *trade(j, i, rOf(i), spacing * i);
        if (i % 3 == 0) {
            t.accountId = *other.id;
        }
        j = withTrade(j, std::make_shared<const Trade>(std::move(t)));
    }
    return j;
}

// Commits the journal with the trade at `at` closed `ago` before now with `pnl`.
void editTrade(TestApp& t, std::size_t at, double pnl, std::chrono::hours ago)
{
    // Trades are shared and read-only, so the edit replaces the pointer in a copy of the journal
    // and leaves the journal the application holds untouched until the commit. Only the pnl and
    // the close time change; the R multiple keeps its old value. The index isn't checked, and a
    // refused commit ends this helper but not the calling test.
    Journal next = *t.root().journal();
    Trade changed = *next.trades[at];
    changed.pnl = pnl;
    changed.closedAt = toIso(kNow - ago);
    next.trades[at] = std::make_shared<const Trade>(std::move(changed));
    QVERIFY(t.root().commit(std::move(next)));
}

DashboardScreen* dashboard(TestApp& t)
{
    // The cast is unchecked: it relies on the frame keeping a DashboardScreen under
    // Screen::Dashboard.
    return static_cast<DashboardScreen*>(t.app().window().frame()->screenWidget(Screen::Dashboard));
}

// Settles first, so that a commit or click just made has reached the labels. A label that is
// missing or not visible reads as "<hidden>", which lets a test assert its absence with the same
// call and not dereference null.
QString text(QWidget* host, const char* name)
{
    settle();
    auto* label = visibleChild<QLabel>(host, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<hidden>");
}

// Returns the titles in the order findChildren meets them, which the grouping test compares as the
// display order. Labels that exist but aren't visible are left out.
QStringList attentionTitles(QWidget* host)
{
    settle();
    QStringList titles;
    for (QLabel* l : host->findChildren<QLabel*>(QStringLiteral("attentionTitle"))) {
        if (l->isVisible()) {
            titles << l->text();
        }
    }
    return titles;
}

} // namespace

class DashboardTest : public QObject
{
    Q_OBJECT

private slots:
    // One trade short of the threshold: the detail line must count 4 of the 5 closed trades it
    // asks for, and the page offers the button for logging another.
    void fourClosedTradesAreNotEnoughForAnInsight()
    {
        Journal j = setUpJournal(kNow);
        for (int i = 0; i < 4; ++i) {
            j = withTrade(j, trade(j, i, 1, std::chrono::hours(10 + i)));
        }
        TestApp t;
        t.start({}, j, true);
        QCOMPARE(text(t.host(), "mainInsightHeadline"), QStringLiteral("Not enough trade data yet."));
        QCOMPARE(text(t.host(), "mainInsightDetail"),
                 QStringLiteral("Log more trades to unlock discipline insights. 4 of 5 closed trades so far."));
        QVERIFY(visibleButton(t.host(), QStringLiteral("insightLogTrade")));
    }

    void autoFocusFindsThatBrokenTradesCostTheMost()
    {
        Journal j = setUpJournal(kNow);
        for (int i = 0; i < 5; ++i) {
            // Trades 0 to 2 follow the plan at +1R, trades 3 and 4 break it at -1R. That makes
            // five in all, just enough for an insight, with averages of 1R and -1R that can be
            // read straight from the text.
            const bool followed = i < 3;
            j = withTrade(j, trade(j, i, followed ? 1 : -1, std::chrono::hours(20 - i), followed));
        }
        TestApp t;
        t.start({}, j, true);
        QVERIFY(t.root().journal()->settings.mainInsightFocus == MainInsightFocus::Auto);
        QCOMPARE(text(t.host(), "mainInsightHeadline"), QStringLiteral("Trades that broke your plan cost you the most."));
        QCOMPARE(text(t.host(), "mainInsightDetail"),
                 QStringLiteral("Trades that followed your plan averaged 1R across 3 trades, versus -1R across 2 that "
                                "broke it."));
        QVERIFY(!visibleButton(t.host(), QStringLiteral("insightLogTrade")));
    }

    void needsAttentionGroupsCountsAndOrders()
    {
        Journal j = setUpJournal(kNow);
        // Oldest: a critical max-risk breach. Newer: one trade breaking both setup and session.
        j = withTrade(j, trade(j, 1, -1, 72h, false, {violation("Max Risk Per Trade", Severity::Critical)}));
        // Both checks belong to one trade and fall under the same heading, so the widget shows one
        // group and one warning for them, while the modal further down still counts each violation
        // and reaches three rows.
        j = withTrade(j, trade(j, 2, -1, 5h, false, {violation("Allowed Setup"), violation("Allowed Session")}));
        TestApp t;
        t.start({}, j, true);
        // Severity goes before age here: the critical breach is 72 hours old and still stands
        // above the 5-hour-old deviation.
        QCOMPARE(attentionTitles(t.host()),
                 QStringList({QStringLiteral("Max Risk Breach"), QStringLiteral("Trading Plan Deviation")}));
        QStringList descriptions;
        for (QLabel* l : t.host()->findChildren<QLabel*>(QStringLiteral("attentionDescription"))) {
            descriptions << l->text();
        }
        QVERIFY(descriptions.contains(QStringLiteral("1 trade outside A-grade setup rules")));
        QCOMPARE(text(t.host(), "attentionCounts"), QStringLiteral("1 Critical · 1 Warning"));

        // The modal lists the three violations; opening one leaves the list and opens the trade.
        click(visibleButton(t.host(), QStringLiteral("attentionViewAll")));
        dash::AttentionModal* modal = dashboard(t)->attentionModal();
        QVERIFY(modal && modal->isVisible());
        QCOMPARE(modal->model()->rowCount(), 3);
        QCOMPARE(text(t.host(), "attentionModalFooter"), QStringLiteral("You've resolved 0 of 3 total issues."));
        // The modal's first row isn't the critical breach that leads the widget, but a violation
        // of the trade closed 5 hours ago. Opening it must hide the modal, switch to the Trades
        // screen and select that trade.
        modal->activateRow(0);
        settle();
        QVERIFY(!modal->isVisible());
        QVERIFY(t.root().state().screen == Screen::Trades);
        QVERIFY(t.root().state().selectedTrade);
        QCOMPARE(t.root().state().selectedTrade->id, j.trades.front()->id); // the newest violation
    }

    // The closes lie 31 days, 30 days and 2 hours, and 29 days back. None falls into the last 7
    // days and just one into the last 30, the second missing that cut by two hours.
    void sevenDaysWithoutRecentTradesShowTheWholeCurve()
    {
        Journal j = setUpJournal(kNow);
        j = withTrade(j, trade(j, 1, 1, std::chrono::hours(24 * 31)));
        j = withTrade(j, trade(j, 2, -1, std::chrono::hours(24 * 30 + 2)));
        j = withTrade(j, trade(j, 3, 2, std::chrono::hours(24 * 29)));
        TestApp t;
        t.start({}, j, true);
        dash::EquityCurveWidget* curve = dashboard(t)->equityCurve();
        QCOMPARE(curve->shownCount(), std::size_t(3));
        click(visibleButton(t.host(), QStringLiteral("equityRange7D")));
        QVERIFY(curve->range() == EquityRange::Days7);
        // An empty 7-day window falls back to the whole curve, so the count stays at 3 although
        // the range did change.
        QCOMPARE(curve->shownCount(), std::size_t(3));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("equityChart")));
        click(visibleButton(t.host(), QStringLiteral("equityRange30D")));
        QCOMPARE(curve->shownCount(), std::size_t(1)); // from the trade closed 29 days ago
        // Index 0 counts from the first point shown, but the label keeps the trade's number in the
        // whole curve, #3. The running total is 100 - 100 + 200 = 200, and 29 days before March 4
        // is February 3.
        QCOMPARE(curve->tooltipAt(0), QStringLiteral("#3 / ES\nFeb 03\nCumulative P&L: $200.00"));
    }

    // Two breaches of the same rule are what the page reports as a leak. The test follows the
    // protocol from that trigger through activation to cancelling, reading the strip and the focus
    // line at each stage.
    void theProtocolStartsAndEndsFromThePage()
    {
        Journal j = setUpJournal(kNow);
        j = withTrade(j, trade(j, 1, -1, 30h, false, {violation("Minimum R:R")}));
        j = withTrade(j, trade(j, 2, -1, 20h, false, {violation("Minimum R:R")}));
        TestApp t;
        t.start({}, j, true);
        QCOMPARE(text(t.host(), "tradingModeText"), QStringLiteral("Restricted risk mode"));
        QCOMPARE(text(t.host(), "stripTriggeredBy"), QStringLiteral("Minimum R:R breach"));
        QCOMPARE(text(t.host(), "protocolTrigger"), QStringLiteral("Trigger: Minimum R:R leak detected"));
        click(visibleButton(t.host(), QStringLiteral("activateProtocolStrip")));
        QVERIFY(t.root().state().recoveryMode.active);
        QCOMPARE(text(t.host(), "stripRecovery"), QStringLiteral("0 of 3 compliant trades"));
        // The cap is taken from the current balance: 50,000 less two losses of 100 leaves 49,800,
        // and 0.5% of that is 249.
        QCOMPARE(text(t.host(), "stripRiskCap"), QStringLiteral("0.50% = $249.00"));
        QCOMPARE(text(t.host(), "disciplineFocus"), QStringLiteral("Keep next 3 trades at or below 0.5%"));
        QVERIFY(visibleButton(t.host(), QStringLiteral("continueProtocol")));
        click(visibleButton(t.host(), QStringLiteral("cancelProtocol")));
        QVERIFY(!t.root().state().recoveryMode.active);
        // Cancelling brings the focus line back to the leak, since the two breaches are still in
        // the journal.
        QCOMPARE(text(t.host(), "disciplineFocus"), QStringLiteral("Focus: reduce Minimum R:R breaches"));
    }

    // Calls the text function directly on hand-made figures, with no application running, because
    // getting down to one remaining trade through the page would take two compliant trades first.
    void oneTradeLeftReadsInTheSingular()
    {
        RiskProtocol protocol = activateRiskProtocol(kNow);
        protocol.remainingCompliantTrades = 1;
        dash::DisciplineFigures f;
        f.protocol = protocol;
        QCOMPARE(dash::disciplineFocusLine(f), QStringLiteral("Keep next 1 trade at or below 0.5%"));
    }

    // The active account has one winner of +10R, the other two losers of -2R. The all-accounts
    // scope must widen the performance figures to three trades but leave the account's own balance
    // alone.
    void allAccountsShowJournalPerformanceWithTheActiveBalance()
    {
        Journal j = setUpJournal(kNow, 50000);
        Account other = j.account;
        other.id = "acct_00000000-0000-4000-8000-0000000000b2";
        other.name = "Apex 50K";
        j.accounts.push_back(other);
        j = withTrade(j, trade(j, 1, 10, 5h)); // +1,000 on the active account
        for (int i = 2; i < 4; ++i) {
            Trade t = *trade(j, i, -2, std::chrono::hours(i));
            t.accountId = *other.id;
            j = withTrade(j, std::make_shared<const Trade>(std::move(t)));
        }
        TestApp t;
        t.start({}, j, true);
        QCOMPARE(text(t.host(), "winRateCardNote"), QStringLiteral("Based on 1 trade"));
        // 50,000 plus the win of 1,000. The same value is expected again in the all-accounts
        // scope, where counting the other account's two losses of 200 would give 50,600.
        QCOMPARE(text(t.host(), "accountEquityCardValue"), QStringLiteral("$51,000.00"));
        QVERIFY(text(t.host(), "scopeNote") == QStringLiteral("<hidden>"));

        click(visibleButton(t.host(), QStringLiteral("scopeAll")));
        QVERIFY(t.root().state().scope == DashboardScope::All);
        QCOMPARE(text(t.host(), "winRateCardNote"), QStringLiteral("Based on 3 trades"));
        // One winner in three trades, 1 / 3 = 33.3%.
        QCOMPARE(text(t.host(), "winRateCardValue"), QStringLiteral("33.3%"));
        QCOMPARE(text(t.host(), "accountEquityCardValue"), QStringLiteral("$51,000.00"));
        QVERIFY(text(t.host(), "scopeNote").startsWith(QStringLiteral("All-account view is for review only.")));
        QCOMPARE(text(t.host(), "tradingStatusWord"), QStringLiteral("NORMAL"));
    }

    // The curve is carried from commit to commit: after any edit, added or removed trade and a
    // switch of scope it must equal the curve walked afresh over the scope's trades.
    void theCarriedEquityCurveEqualsAFreshOne()
    {
        // The results cycle through -0.7, 0.3, 1.3, 2.3 and -1.7 R, so wins and losses mix and no
        // trade is flat, which would leave its place in the curve without a trace.
        const Journal j = twoAccountJournal(24, 3h, [](int i) { return (i % 5) - 1.7; });
        TestApp t;
        t.start({}, j, true);
        // Reads the derived state anew on each call, as a commit or a scope change may replace it.
        // QFAIL returns from the lambda only, so later steps still run and report under their own
        // names.
        const auto expectFresh = [&](const char* step) {
            const DerivedState& d = t.root().derived();
            if (*d.equitySeries != equitySeries(*d.scopeTrades)) {
                QFAIL(step);
            }
        };
        expectFresh("start");
        const auto edit = [&](std::size_t at, double pnl, std::chrono::hours ago) { editTrade(t, at, pnl, ago); };
        // The second pass goes on from the journal the first one left. Each pass removes one trade
        // and adds one, so there are 24 again and the fixed indexes stay in range.
        for (const DashboardScope scope : {DashboardScope::Active, DashboardScope::All}) {
            t.root().setScope(scope);
            expectFresh("scope");
            // Two hours ago is later than the newest close, 3 hours ago, so the point has to move
            // to the very end of the curve.
            edit(20, 250, 2h); // an old trade now the newest
            expectFresh("moved to the end");
            edit(2, -75.5, 70h); // a recent trade moved back among the old ones
            expectFresh("moved back");
            edit(10, 12.25, 30h); // the same time, another result
            expectFresh("result changed");
            Journal next = *t.root().journal();
            next.trades.erase(next.trades.begin() + 5);
            QVERIFY(t.root().commit(std::move(next)));
            expectFresh("removed");
            // Adding the scope's value to 90 gives each pass a trade id of its own. At 200 hours
            // the trade is older than the 72 hours of the first set, so the points after it all
            // have to take in its result.
            QVERIFY(t.root().commit(withTrade(*t.root().journal(), trade(j, 90 + static_cast<int>(scope), 2, 200h))));
            expectFresh("added as the oldest");
        }
    }

    // While the dashboard is shown, a commit's snapshot is worked out on its own thread beside the
    // rest of the commit: what the dashboard shows must be the snapshot of the journal just
    // committed, in the scope shown, worked out afresh.
    void theDashboardShowsTheSnapshotOfTheCommittedJournal()
    {
        // Twelve trades 40 hours apart reach back 480 hours, so at first they all lie within the
        // last 30 days, or 720 hours, and an edit can move one out of that window.
        const Journal j = twoAccountJournal(12, 40h, [](int i) { return (i % 4) - 1.5; });
        TestApp t;
        t.start({}, j, true);
        // Compares what the screen holds with a snapshot the root works out on the spot. The null
        // check comes first, so a dashboard that has no snapshot yet fails the step and isn't
        // dereferenced.
        const auto expectFresh = [&](const char* step) {
            const std::shared_ptr<const DashboardSnapshot>& shown = dashboard(t)->snapshot();
            if (!shown || *shown != t.root().dashboardSnapshot()) {
                QFAIL(step);
            }
        };
        expectFresh("start");
        const auto edit = [&](std::size_t at, double pnl, std::chrono::hours ago) { editTrade(t, at, pnl, ago); };
        // Starts with All because the application opens on the active account: the first setScope
        // is then a real change and the second one changes back.
        for (const DashboardScope scope : {DashboardScope::All, DashboardScope::Active}) {
            t.root().setScope(scope);
            expectFresh("scope");
            edit(2, -300, 1h); // the other account's: newest, a loss within the last 30 days
            expectFresh("other account's trade");
            edit(0, 420, 2h); // the active account's
            expectFresh("active account's trade");
            // 2000 hours is a little over 83 days, well past the 30-day limit.
            edit(8, 15, 2000h); // moved out of the last 30 days
            expectFresh("moved back");
            QVERIFY(t.root().commit(withTrade(*t.root().journal(), trade(j, 50 + static_cast<int>(scope), -2, 3h))));
            expectFresh("added");
        }
    }

    void theLayoutIsStoredPerAccountName()
    {
        Journal j = setUpJournal(kNow);
        j = withTrade(j, trade(j, 1, 1, 5h));
        TestApp t;
        t.start({}, j, true);
        // Opened on the running application's own store, so the test can read back what the page
        // writes.
        UiPreferences prefs(t.app().local());
        writeDashboardLayout(prefs, QStringLiteral("Main Trading Account"), {QStringLiteral("accountSummary")});
        writeDashboardLayout(prefs, QStringLiteral("Other"), {QStringLiteral("equityCurve")});
        // Checks the stored text itself: one JSON object keyed by account name, in which the
        // second write must keep the first account's entry.
        QCOMPARE(QString::fromStdString(prefs.value(Preference::DashboardLayout)),
                 QStringLiteral(R"({"Main Trading Account":{"widgets":["accountSummary"]},)"
                                R"("Other":{"widgets":["equityCurve"]}})"));
        // Reading doesn't return the stored name as it stands: "accountSummary" is expanded to the
        // three widgets that take its place. An account without an entry gets the default list.
        QCOMPARE(readDashboardLayout(prefs, QStringLiteral("Main Trading Account")),
                 QStringList({QStringLiteral("currentBalance"), QStringLiteral("dailyLossRemaining"),
                              QStringLiteral("disciplineScore")}));
        QCOMPARE(readDashboardLayout(prefs, QStringLiteral("Nobody")), defaultDashboardWidgets());

        click(visibleButton(t.host(), QStringLiteral("dashboardCustomize")));
        click(visibleButton(t.host(), QStringLiteral("preset_compact")));
        // The compact preset is entry 3 of layoutPresets(). Choosing it changes the page and the
        // stored layout at once, before customizeSave is clicked, and leaves the entry of the
        // other account as it was.
        QCOMPARE(dashboard(t)->visibleWidgets(), layoutPresets()[3].widgets);
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("equityCurve")));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("needsAttention")));
        QCOMPARE(readDashboardLayout(prefs, QStringLiteral("Main Trading Account")), layoutPresets()[3].widgets);
        QCOMPARE(readDashboardLayout(prefs, QStringLiteral("Other")), QStringList({QStringLiteral("equityCurve")}));
        click(visibleButton(t.host(), QStringLiteral("customizeSave")));
        QCOMPARE(toastText(t.host()), QStringLiteral("Dashboard layout saved."));

        // A renamed account starts from the default layout.
        Journal renamed = *t.root().journal();
        renamed.account.name = "Renamed";
        QVERIFY(t.root().commit(renamed));
        settle();
        // Layouts are found by account name, so the entry stored under the old name no longer
        // applies.
        QCOMPARE(dashboard(t)->visibleWidgets(), defaultDashboardWidgets());
    }

    void oneOpenTradeSwitchesToTheFullPage()
    {
        Journal j = setUpJournal(kNow);
        j.account.maxDailyLoss = 500;
        j = syncActiveAccount(std::move(j), kNow);
        TestApp t;
        t.start({}, j, true);
        QVERIFY(visibleWidget(t.host(), QStringLiteral("dashboardEmptyState")));
        QCOMPARE(text(t.host(), "tradingStatusWord"), QStringLiteral("<hidden>"));
        // Starts from a closed trade and clears what closing filled in. All four fields have to
        // go, or the record would be half closed.
        Trade open = *trade(j, 1, 1, 2h);
        open.exitPrice.reset();
        open.pnl.reset();
        open.rMultiple.reset();
        open.closedAt.reset();
        QVERIFY(t.root().commit(withTrade(*t.root().journal(), std::make_shared<const Trade>(std::move(open)))));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("dashboardEmptyState")));
        QCOMPARE(text(t.host(), "tradingStatusWord"), QStringLiteral("NORMAL"));
        // With nothing closed today no loss counts against the limit, so the full 500 remains. The
        // open trade is enough to replace the empty state, but not to draw a curve.
        QCOMPARE(text(t.host(), "dailyLossCardValue"), QStringLiteral("$500.00"));
        QCOMPARE(text(t.host(), "equityEmpty"), QStringLiteral("Close trades to build your equity curve."));
    }

    void signedFiguresAreGreenOrRedWhateverTheCardStyle()
    {
        const QColor green = ui::themed(ui::colour::emerald400, true);
        const QColor red = ui::themed(ui::colour::red400, true);
        const QColor white = ui::themed(ui::colour::white, true);
        // Every label the page gives a tone is drawn in it: no card or tile style wins over it.
        int toned = 0;
        // Counts the labels it checked, starting again from 0 on each call. The callers then ask
        // for at least 2, since a page without visible toned labels would otherwise pass with
        // nothing compared.
        const auto checkTones = [&](QWidget* page) {
            toned = 0;
            for (QLabel* label : page->findChildren<QLabel*>()) {
                const QString tone = label->property("tone").toString();
                if (!label->isVisible() || (tone != QLatin1String("positive") && tone != QLatin1String("negative"))) {
                    continue;
                }
                ++toned;
                QVERIFY2(textColour(label) == (tone == QLatin1String("positive") ? green : red),
                         qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
            }
        };

        Journal j = setUpJournal(kNow);
        // +1R and -2R give a pnl of 100 - 200 = -100 and an average of -1 / 2 = -0.50R, so both
        // figures start out red. The win rate carries no sign and stays white.
        j = withTrade(j, trade(j, 1, 1, 30h));
        j = withTrade(j, trade(j, 2, -2, 5h));
        TestApp t;
        t.start({}, j, true);
        settle();
        auto* pnl = visibleChild<QLabel>(t.host(), QStringLiteral("realizedPnlCardValue"));
        auto* averageR = visibleChild<QLabel>(t.host(), QStringLiteral("averageRCardValue"));
        QVERIFY(pnl && averageR);
        QCOMPARE(pnl->text(), QStringLiteral("-$100.00"));
        QCOMPARE(textColour(pnl), red);
        QCOMPARE(averageR->text(), QStringLiteral("-0.50R"));
        QCOMPARE(textColour(averageR), red);
        QCOMPARE(textColour(visibleChild<QLabel>(t.host(), QStringLiteral("winRateCardValue"))), white);
        checkTones(dashboard(t));
        QVERIFY(toned >= 2);

        // One more winner: both back to green (an average R of exactly 0 counts as not negative).
        QVERIFY(t.root().commit(withTrade(*t.root().journal(), trade(j, 3, 1, 2h))));
        settle();
        // The third trade brings the sum to 1 - 2 + 1 = 0. A pnl of zero is written with a plus
        // sign, an average R of zero without one, yet both are green. The label pointers are
        // reused, so the page has to update its labels in place on a commit.
        QCOMPARE(pnl->text(), QStringLiteral("+$0.00"));
        QCOMPARE(textColour(pnl), green);
        QCOMPARE(averageR->text(), QStringLiteral("0.00R"));
        QCOMPARE(textColour(averageR), green);
        checkTones(dashboard(t));
        QVERIFY(toned >= 2);
    }

    void theChecklistStaysDismissed()
    {
        TestApp t;
        t.start({}, setUpJournal(kNow), true);
        QVERIFY(visibleWidget(t.host(), QStringLiteral("gettingStarted")));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("dashboardEmptyState")));
        // Done on a journal that went through the setup: the account, the default plan with its
        // setups and starter playbook, and the backup the store took at start.
        QCOMPARE(text(t.host(), "checklistProgress").left(12), QStringLiteral("5 of 10 done"));
        click(visibleButton(t.host(), QStringLiteral("checklistDismiss")));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("gettingStarted")));
        // Asks the store through a fresh UiPreferences, so the dismissal must have been written
        // and not just have hidden the widget.
        QVERIFY(checklistDismissed(UiPreferences(t.app().local())));
    }
};

QTEST_MAIN(DashboardTest)
#include "test_dashboard.moc"
