// The dashboard's own figures: operational status, main insight, Needs Attention grouping and
// order, the equity range cut and the getting-started checklist.

#include "engine/dashboard_snapshot.h"
#include "engine/dashboard_status.h"
#include "engine/equity_range.h"
#include "engine/getting_started.h"
#include "engine/main_insight.h"
#include "engine/needs_attention.h"
#include "engine/rule_checks.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::closedTrade;
using test::edited;
using test::failedCheck;

// Builds on the shared failedCheck fixture and sets the severity afterwards, so a test names a
// severity just where High will not do.
RuleCheck failed(std::string rule, Severity severity = Severity::High)
{
    RuleCheck c = failedCheck(std::move(rule));
    c.severity = severity;
    return c;
}

// Builds a closed trade whose money figure is 100 times its R, so the two agree in sign. The notes
// are filled in because a trade with blank notes would add a Journal Consistency item to the Needs
// Attention lists.
TradePtr withR(double r, std::string closedAt, bool followed = true, std::string setup = {})
{
    return edited(closedTrade(r * 100, std::move(closedAt)), [&](Trade& t) {
        t.rMultiple = r;
        t.followedPlan = followed;
        t.setup = setup;
        t.notes = "planned";
    });
}

// Gives 15:00 UTC on a day of January 2025. Days are padded to two digits, so the strings sort in
// time order; the day must lie between 1 and 31 to be a real date.
std::string at(int day)
{
    char text[40];
    std::snprintf(text, sizeof text, "2025-01-%02dT15:00:00.000Z", day);
    return text;
}

// ---- Main insight ------------------------------------------------------------------------------

TEST(MainInsight, NeedsFiveClosedTradesWithAnR)
{
    std::vector<TradePtr> trades;
    // An empty list has its own headline, different from the one shown for too few trades.
    EXPECT_EQ(mainInsight(trades, nullptr, MainInsightFocus::Auto).headline,
              "Your first insight will appear after you log trades.");
    for (int i = 0; i < 4; ++i) {
        trades.push_back(withR(1, at(i + 1)));
    }
    // This is the fifth closed trade, yet the detail below still says 4 of 5.
    trades.push_back(edited(withR(1, at(9)), [](Trade& t) { t.rMultiple.reset(); })); // no R: not counted
    const Insight four = mainInsight(trades, nullptr, MainInsightFocus::Auto);
    EXPECT_EQ(four.headline, "Not enough trade data yet.");
    EXPECT_EQ(four.detail, "Log more trades to unlock discipline insights. 4 of 5 closed trades so far.");
    EXPECT_FALSE(four.enoughData);
}

TEST(MainInsight, AutoPicksDisciplineWhenFollowedTradesDoBetter)
{
    // Three followed trades average 1R and two broken ones average -1R. Together they just reach
    // the minimum of five.
    std::vector<TradePtr> trades{withR(1, at(1)), withR(1, at(2)), withR(1, at(3)), withR(-1, at(4), false),
                                 withR(-1, at(5), false)};
    const Insight insight = mainInsight(trades, nullptr, MainInsightFocus::Auto);
    EXPECT_EQ(insight.headline, "Trades that broke your plan cost you the most.");
    EXPECT_EQ(insight.detail,
              "Trades that followed your plan averaged 1R across 3 trades, versus -1R across 2 that broke it.");
    EXPECT_TRUE(insight.enoughData);
}

TEST(MainInsight, SpecificFocusFallsBackToTheNeutralSummary)
{
    // Setup groups: A sums -0.9R over 3 trades (not a drain), B has only 2 trades.
    std::vector<TradePtr> trades{withR(-0.3, at(1), true, "A"), withR(-0.3, at(2), true, "A"),
                                 withR(-0.3, at(3), true, "A"), withR(-2, at(4), true, "B"),
                                 withR(-2, at(5), true, "B")};
    // The R values sum to -0.9 - 4 = -4.9, and over five trades that is -0.98, which is shown as
    // -1R. B has lost more than A, but two trades are too few to name a setup as the drain.
    const Insight insight = mainInsight(trades, nullptr, MainInsightFocus::AccountKiller);
    EXPECT_EQ(insight.headline, "Keep logging to sharpen your edge.");
    EXPECT_EQ(insight.detail,
              "Across 5 closed trades your average result is -1R. No single dominant pattern stands out yet.");
    EXPECT_TRUE(insight.enoughData);

    // The spaces around the name are ignored, so this trade joins the B group: three trades and -2
    // - 2 - 1 = -5R, enough to replace the neutral summary.
    trades.push_back(withR(-1, at(6), true, " B "));
    EXPECT_EQ(mainInsight(trades, nullptr, MainInsightFocus::AccountKiller).detail,
              "B produced a net -5R across 3 closed trades \u2014 your single largest R drain.");
}

TEST(MainInsight, RiskPatternSharesTheLosingRBelowTheMinimum)
{
    Plan plan;
    plan.minRiskRewardRatio = 2;
    const auto rr = [](TradePtr t, double planned) {
        return edited(t, [&](Trade& x) { x.plannedRR = planned; });
    };
    // The three losers lose 3R in all. Those planned at 1.5 and 1 lie below the plan's minimum of
    // 2 and account for 2R, so the share is 2/3, or 67%. The two winners bring the count to five
    // without adding to the losing R.
    std::vector<TradePtr> trades{rr(withR(-1, at(1)), 1.5), rr(withR(-1, at(2)), 1), rr(withR(-1, at(3)), 3),
                                 rr(withR(2, at(4)), 3), rr(withR(2, at(5)), 3)};
    const Insight insight = mainInsight(trades, &plan, MainInsightFocus::Risk);
    EXPECT_EQ(insight.headline, "Most losing R came from trades below your minimum R:R.");
    EXPECT_EQ(insight.detail, "67% of your losing R came from trades planned under 2R.");
}

// One decimal is kept and halves move towards positive infinity, which is why 0.25 becomes 0.3 but
// -0.25 becomes -0.2. A small negative must come out as "0" and not "-0", and whole numbers carry
// no ".0".
TEST(MainInsight, RFiguresRoundHalvesUp)
{
    EXPECT_EQ(insightR(0.25), "0.3");
    EXPECT_EQ(insightR(-0.25), "-0.2");
    EXPECT_EQ(insightR(-0.04), "0");
    EXPECT_EQ(insightR(2), "2");
}

// ---- Needs Attention ---------------------------------------------------------------------------

TEST(NeedsAttention, ATradeBreakingSetupAndSessionCountsOnceInThePlanDeviationGroup)
{
    const auto trade = edited(withR(-1, at(3)), [](Trade& t) {
        t.ruleChecks = {failed("Allowed Setup"), failed("Allowed Session")};
    });
    const std::vector<TradePtr> trades{trade};
    // Both failed checks fall into the same group. Its description counts trades, giving 1, while
    // totalViolations counts failed checks, giving 2.
    const auto list = needsAttention(trades, SafeToTrade::Safe, *parseIso(at(20)), {});
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].title, "Trading Plan Deviation");
    EXPECT_EQ(list.items[0].description, "1 trade outside A-grade setup rules");
    EXPECT_EQ(list.totalViolations, 2);
}

TEST(NeedsAttention, SeverityOrdersBeforeTimeAndSignalsKeepTheirOrder)
{
    // The oldest trade carries the critical breach, so it can lead the list just by severity. Its
    // cleared notes are the source of the Journal Consistency item.
    const auto older = edited(withR(-1, at(2)), [](Trade& t) {
        t.ruleChecks = {failed("Max Risk Per Trade", Severity::Critical)};
        t.notes.clear();
    });
    const auto newer = edited(withR(-1, at(5)), [](Trade& t) { t.ruleChecks = {failed("Minimum R:R")}; });
    const auto newest = edited(withR(-1, at(6)), [](Trade& t) { t.ruleChecks = {failed("Minimum R:R")}; });
    const auto open = edited(test::openTrade(at(7)), [](Trade& t) { t.notes = "x"; });
    const std::vector<TradePtr> trades{open, newest, newer, older};
    // Caution adds the Daily Loss Buffer Low signal, which ranks as a warning beside the R:R
    // group. The open trade adds an info item.
    const auto list = needsAttention(trades, SafeToTrade::Caution, *parseIso(at(20)), {});
    std::vector<std::string> titles;
    for (const auto& item : list.items) {
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Max Risk Breach", "Daily Loss Buffer Low", "Low R:R Setup",
                                                "Active Trades Open", "Journal Consistency"}));
    EXPECT_EQ(list.items[2].description, "2 trades below minimum R:R");
    EXPECT_EQ(list.critical, 1);
    EXPECT_EQ(list.warning, 2);
    EXPECT_EQ(list.info, 2);

    // Opening both R:R violations removes the group; the total still counts them.
    OpenedViolations opened{violationKey(*newer, 0), violationKey(*newest, 0)};
    // Safe also takes away the daily loss signal, so a warning count of zero needs both that
    // signal and the opened R:R group to be gone.
    const auto after = needsAttention(trades, SafeToTrade::Safe, *parseIso(at(20)), opened);
    EXPECT_EQ(after.warning, 0);
    EXPECT_EQ(after.totalViolations, 3);
    // Opened violations leave the rows as well, so just the critical breach of the oldest trade
    // remains.
    EXPECT_EQ(violationRows(trades, opened).size(), 1u);
    EXPECT_EQ(violationRows(trades, {}).front().trade, newest);
}

// ---- Operational status ------------------------------------------------------------------------

struct OperationalCase {
    // Becomes part of the generated test name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores.
    const char* name;
    SafeToTrade safeToTrade;
    bool protocolActive;
    int breaches;      // among the last five closed trades, the newest ones
    double discipline; // average score
    TradingMode mode;
    // Says whether the Caution mode is the restricted kind. It stays false for Locked, even when
    // the protocol is active and there are two breaches.
    bool restricted;
};

// Carries one OperationalCase into each run of the test body; the rows are supplied by the
// instantiation below.
class OperationalStatusTable : public ::testing::TestWithParam<OperationalCase>
{
};

TEST_P(OperationalStatusTable, FirstMatchWins)
{
    const auto& c = GetParam();
    std::vector<TradePtr> trades;
    // Days run from 10 down to 6, so index 0 is the newest trade and the breaches land on the
    // newest ones first.
    for (int i = 0; i < 5; ++i) {
        auto t = withR(1, at(10 - i)); // newest first
        if (i < c.breaches) {
            t = edited(t, [](Trade& x) { x.ruleChecks = {failed("Minimum R:R")}; });
        }
        trades.push_back(t);
    }
    AccountStatus status;
    status.safeToTrade = c.safeToTrade;
    status.avgDiscipline = c.discipline;
    RiskProtocol protocol;
    protocol.active = c.protocolActive;
    const auto op = operationalStatus(trades, status, protocol, nullptr);
    EXPECT_EQ(op.mode, c.mode);
    EXPECT_EQ(op.restricted, c.restricted);
}

// The rows follow the order of precedence: Stop, then an active protocol, then two breaches, then
// a single breach or a low score, and Yes when none applies. The scores 79 and 80 mark the
// boundary, and the single breach has a score of 85 so that the breach alone explains its Caution.
INSTANTIATE_TEST_SUITE_P(
    Dashboard, OperationalStatusTable,
    ::testing::Values(OperationalCase{"StopWinsOverProtocol", SafeToTrade::Stop, true, 2, 90, TradingMode::Locked, false},
                      OperationalCase{"ProtocolRestricts", SafeToTrade::Safe, true, 0, 90, TradingMode::Caution, true},
                      OperationalCase{"TwoBreachesRestrict", SafeToTrade::Safe, false, 2, 90, TradingMode::Caution, true},
                      OperationalCase{"OneBreachCautions", SafeToTrade::Safe, false, 1, 85, TradingMode::Caution, false},
                      OperationalCase{"CleanButScore79", SafeToTrade::Safe, false, 0, 79, TradingMode::Caution, false},
                      OperationalCase{"CleanAndGood", SafeToTrade::Safe, false, 0, 80, TradingMode::Yes, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OperationalStatus, TwoBreachesOfferTheProtocolAndNameTheTopRule)
{
    // "Minimum R:R" fails in two trades and "Stop Loss" in one, so the first is the rule to be
    // named. The clean third trade does not lift the restriction.
    std::vector<TradePtr> trades{
        edited(withR(-1, at(9)), [](Trade& t) { t.ruleChecks = {failed("Minimum R:R")}; }),
        edited(withR(-1, at(8)), [](Trade& t) { t.ruleChecks = {failed("Stop Loss"), failed("Minimum R:R")}; }),
        withR(1, at(7))};
    AccountStatus status;
    status.avgDiscipline = 70;
    status.currentBalance = 10000;
    Plan plan;
    plan.maxRiskPerTradePct = 1;
    const auto op = operationalStatus(trades, status, RiskProtocol{}, &plan);
    EXPECT_TRUE(op.canOfferProtocol);
    EXPECT_EQ(tradeModeText(op), "Restricted risk mode");
    EXPECT_EQ(op.triggeredBy, std::optional<std::string>("Minimum R:R breach"));
    // The cap comes from the plan's risk per trade: 1% of the current balance of 10000 is 100.
    EXPECT_EQ(op.capPct, std::optional<double>(1));
    EXPECT_EQ(op.capAmount, std::optional<double>(100));

    // The balance is still 10000 here, but without a plan there is no percentage to apply, so both
    // cap figures stay empty.
    const auto none = operationalStatus({}, status, RiskProtocol{}, nullptr);
    EXPECT_FALSE(none.capPct);
    EXPECT_FALSE(none.capAmount);
}

// ---- Equity range and summary figures ----------------------------------------------------------

TEST(EquityRange, CutsAtTheFirstTradeInRangeOrShowsEverything)
{
    // The list is newest first, but the cut is an index into the closed trades from oldest to
    // newest: day 1 is 0, day 10 is 1 and day 20 is 2. The open trade is not counted.
    const std::vector<TradePtr> trades{closedTrade(10, at(20)), closedTrade(-5, at(10)), closedTrade(3, at(1)),
                                       test::openTrade(at(25))};
    const Instant now = *parseIso(at(28));
    // Seven days before day 28 is day 21, after the last close. The open trade dated day 25 does
    // not count as being in range, so the cut falls back to 0 and shows the whole curve.
    EXPECT_EQ(equityRangeCut(trades, equityRangeStart(EquityRange::Days7, now)), 0u); // none in range
    // Here 0 has another cause: the range starts in December, so the oldest trade is already
    // inside it.
    EXPECT_EQ(equityRangeCut(trades, equityRangeStart(EquityRange::Days30, now)), 0u);
    // The first close on or after day 5 is the one on day 10, at index 1. Starting from day 15 it
    // is the one on day 20, at index 2.
    EXPECT_EQ(equityRangeCut(trades, *parseIso(at(5))), 1u);
    EXPECT_EQ(equityRangeCut(trades, *parseIso(at(15))), 2u);
    EXPECT_EQ(equityRangeCut(trades, std::nullopt), 0u);
}

TEST(DashboardFigures, DailyCapReadsLargePercentagesAsMoney)
{
    Account account;
    account.startingBalance = 10000;
    account.equityAdjustment = 1000;
    account.maxDailyLoss = 2;
    account.maxDailyLossUnit = LossUnit::Percent;
    // The percentage applies to the starting balance plus the adjustment: 2% of 11000 is 220.
    EXPECT_EQ(dashboardDailyLossCap(account), std::optional<double>(220));
    // The unit is still Percent, yet 150 is taken as an amount of money; as a percentage it would
    // have given 16500.
    account.maxDailyLoss = 150;
    EXPECT_EQ(dashboardDailyLossCap(account), std::optional<double>(150));
    // The second argument is what remains of the cap: with 50 left of 200, 150 is used, or 75%.
    // The share is held between 0 and 100, so an overdrawn remainder reads 100 and one above the
    // cap reads 0.
    EXPECT_DOUBLE_EQ(dailyLossUsedShare(200, 50), 75);
    EXPECT_DOUBLE_EQ(dailyLossUsedShare(200, -20), 100);
    EXPECT_DOUBLE_EQ(dailyLossUsedShare(200, 300), 0);
}

TEST(GettingStarted, TenCountedItemsAndTheOptionalThree)
{
    Account account;
    account.startingBalance = 5000;
    Plan plan;
    // Empties the list whatever a new Plan starts with, so the plan item can be done while the
    // setups item is not.
    plan.allowedSetups.clear();
    const std::vector<TradePtr> trades{closedTrade(5)};
    ChecklistInputs in{&account, &plan, trades, false, 0, 0, 0};
    auto items = gettingStartedItems(in);
    // Thirteen items are listed but progress counts ten, since the three optional ones are left
    // out of the total. Stopping here on a wrong size also protects the index used below.
    ASSERT_EQ(items.size(), 13u);
    const auto progress = checklistProgress(items);
    EXPECT_EQ(progress.total, 10);
    EXPECT_EQ(progress.done, 3); // account, plan, first trade
    EXPECT_FALSE(items[2].done); // no allowed setups
}

// ---- One walk -----------------------------------------------------------------------------------

TEST(DashboardSnapshot, MatchesTheFiguresComputedOneByOne)
{
    // A varied scope: wins, losses, open trades, equal times, unreadable times, violations of
    // several rules (critical ones too), blank notes, setups in and out of the plan.
    const char* rules[] = {"Max Risk Per Trade", "Minimum R:R", "Allowed Setup", "Allowed Session", "Stop Loss", "News"};
    std::vector<TradePtr> trades;
    for (int i = 0; i < 60; ++i) {
        // R cycles through seven values from -3.2 to 2.8 and is never zero, so a trade is clearly
        // a win or a loss.
        const double r = (i % 7) - 3.2;
        // Closing days repeat after 28 trades, which gives the equal times: trades 1 and 29 both
        // close on day 2.
        TradePtr t = withR(r, at(1 + i % 28), i % 3 != 0, i % 4 ? "Breakout" : "Fade");
        t = edited(t, [&](Trade& x) {
            x.openedAt = i % 11 == 0 ? "garbage" : at(1 + (i * 5) % 28);
            x.plannedRR = (i % 5) * 0.7;
            // Clearing the exit, the result and the closing time together turns every ninth trade
            // into an open one. It keeps its R, so code that looked at R alone would wrongly count
            // it as closed.
            if (i % 9 == 0) {
                x.exitPrice.reset();
                x.pnl.reset();
                x.closedAt.reset();
            }
            if (i % 6 == 0) {
                x.notes.clear();
            }
            // Two neighbouring rules fail, with the index wrapping round: trade 5 fails "News" and
            // then "Max Risk Per Trade". The first failure is critical when i % 8 is 1, as for
            // trades 1 and 9, and High otherwise.
            if (i % 4 == 1) {
                x.ruleChecks = {failed(rules[i % 6], i % 8 == 1 ? Severity::Critical : Severity::High),
                                failed(rules[(i + 1) % 6])};
            }
        });
        trades.push_back(t);
    }
    AccountStatus status;
    status.avgDiscipline = 75;
    status.currentBalance = 20000;
    status.safeToTrade = SafeToTrade::Caution;
    Plan plan;
    // Noon on day 20 leaves some closes later than now, from 15:00 that day up to day 28, so both
    // paths must treat such trades alike.
    const Instant now = *parseIso("2025-01-20T12:00:00.000Z");
    // Trade 1 has two failed checks and just the first is opened, so the other must still show in
    // both lists.
    const OpenedViolations opened{violationKey(*trades[1], 0)};
    for (const auto focus : kInsightFocuses) {
        // The null pointer stands where the separate call below passes a default RiskProtocol, and
        // the two must lead to the same status.
        DashboardSnapshotInputs in{trades, &status, nullptr, &plan, focus, &opened, now};
        const DashboardSnapshot snap = snapshotDashboard(in);
        EXPECT_EQ(snap.insight, mainInsight(trades, &plan, focus));
        const auto op = operationalStatus(trades, status, RiskProtocol{}, &plan);
        EXPECT_EQ(snap.op.mode, op.mode);
        EXPECT_EQ(snap.op.recentBreaches, op.recentBreaches);
        EXPECT_EQ(snap.op.topViolatedRule, op.topViolatedRule);
        EXPECT_EQ(snap.op.triggeredBy, op.triggeredBy);
        const auto attention = needsAttention(trades, SafeToTrade::Caution, now, opened);
        // Stops the test on a size mismatch, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(snap.attention.items.size(), attention.items.size());
        for (std::size_t i = 0; i < attention.items.size(); ++i) {
            EXPECT_EQ(snap.attention.items[i].key, attention.items[i].key);
            EXPECT_EQ(snap.attention.items[i].description, attention.items[i].description);
        }
        EXPECT_EQ(snap.attention.totalViolations, attention.totalViolations);
        EXPECT_DOUBLE_EQ(snap.last30DaysPnl, realizedPnlLast30Days(trades, now));
        EXPECT_EQ(snap.averageR.trades, averageClosedR(trades).trades);
        // The cuts are stored in the order of kEquityRanges, so an index must mean the same range
        // in both arrays.
        for (std::size_t r = 0; r < kEquityRanges.size(); ++r) {
            EXPECT_EQ(snap.rangeCuts[r], equityRangeCut(trades, equityRangeStart(kEquityRanges[r], now)));
        }
        EXPECT_EQ(snap.recentTrades, latestOpenedTrades(trades));
    }
}

} // namespace
} // namespace qm
