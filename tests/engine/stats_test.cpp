/*
 * Checks the figures computed from lists of trades: summaries with three forms of profit factor,
 * extremes, tallies, the equity path, day totals, day keys and label texts. Two tables of cases
 * drive the summary and the drawdown checks, and the other tests build their trades in place from
 * shared fixtures. Input order matters for ties in the extremes and tallies, while the equity path
 * first puts the trades in order of result time. Local day keys also depend on the time zone,
 * which their test sets for its own scope.
 */
#include "engine/stats.h"

#include "scoped_tz.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::closedTrade;
using test::edited;
using test::failedCheck;
using test::openTrade;
using test::sequence;

// The value of a profit factor when there are wins but no losses.
constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty r means a trade without R, which is not the same as an R of 0. The default discipline
// of 100 is why most cases in the table expect an average of 100, and absent fees add nothing to
// the fee total.
TradePtr withR(double pnl, std::optional<double> r, double discipline = 100, std::optional<double> fees = {})
{
    return edited(closedTrade(pnl), [&](Trade& t) {
        t.rMultiple = r;
        t.disciplineScore = discipline;
        t.fees = fees;
    });
}

// One row of the table: the trades and the figures expected from them. Win rate is in percent.
// Gross and average loss are positive amounts, while the largest loss keeps its minus sign. The
// field capped is the factor under the default form, and the three texts are the same trades under
// each form.
struct SummaryCase {
    const char* name;
    std::vector<TradePtr> trades;
    int n;
    int winners;
    int losers;
    double netPnl;
    double totalR;
    double winRate;
    double avgR;
    double grossProfit;
    double grossLoss;
    double avgWin;
    double avgLoss;
    double expectancy;
    double avgDiscipline;
    double largestWin;
    double largestLoss;
    double fees;
    double capped;
    const char* cappedText;
    const char* openText;
    const char* groupText;
};

// Tests made from the table are registered under the Stats prefix, so they stay apart from the
// plain test further down that also uses the suite name Summary.
class Summary : public ::testing::TestWithParam<SummaryCase>
{
};

TEST_P(Summary, FiguresAndProfitFactorForms)
{
    const auto& c = GetParam();
    const auto s = summarizeTrades(c.trades);
    EXPECT_EQ(s.trades, c.n);
    EXPECT_EQ(static_cast<int>(s.winners.size()), c.winners);
    EXPECT_EQ(static_cast<int>(s.losers.size()), c.losers);
    EXPECT_DOUBLE_EQ(s.netPnl, c.netPnl);
    EXPECT_DOUBLE_EQ(s.totalR, c.totalR);
    EXPECT_DOUBLE_EQ(s.winRate, c.winRate);
    // Divides by every closed trade, with or without R: in Mixed, 1.5 / 4 = 0.375.
    EXPECT_DOUBLE_EQ(s.avgR, c.avgR);
    EXPECT_DOUBLE_EQ(s.grossProfit, c.grossProfit);
    EXPECT_DOUBLE_EQ(s.grossLoss, c.grossLoss);
    EXPECT_DOUBLE_EQ(s.avgWin, c.avgWin);
    EXPECT_DOUBLE_EQ(s.avgLoss, c.avgLoss);
    // This is not the mean result per trade. Mixed nets 150 over 4 trades, a mean of 37.5, yet
    // expects 18.75, because the share of trades that did not win, breakeven included, is charged
    // with the average loss.
    EXPECT_DOUBLE_EQ(s.expectancy, c.expectancy);
    EXPECT_DOUBLE_EQ(s.avgDiscipline, c.avgDiscipline);
    EXPECT_DOUBLE_EQ(s.largestWin, c.largestWin);
    // Stays 0 when there are no losers; it does not fall back to the smallest winner.
    EXPECT_DOUBLE_EQ(s.largestLoss, c.largestLoss);
    EXPECT_DOUBLE_EQ(s.fees, c.fees);
    // Must be an assertion that ends the test, since the next line dereferences the factor. The
    // default form has a value even for an empty list.
    ASSERT_TRUE(s.profitFactor);
    EXPECT_EQ(*s.profitFactor, c.capped);
    // The factor alone does not settle the text: 0 reads "N/A" without trades but "0.00" for two
    // breakeven trades.
    EXPECT_EQ(profitFactorText(s), c.cappedText);
    // "All wins" means no losers, so it also appears when a breakeven trade is present. With
    // breakeven trades only, this form gives "N/A".
    EXPECT_EQ(profitFactorText(summarizeTrades(c.trades, ProfitFactorForm::Open)), c.openText);
    // The group form shows a dash whenever there is no loss to divide by, whether or not there
    // were wins.
    EXPECT_EQ(profitFactorText(summarizeTrades(c.trades, ProfitFactorForm::Group)), c.groupText);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stats, Summary, ::testing::Values(
    SummaryCase{.name = "Empty", .trades = {},
                .n = 0, .winners = 0, .losers = 0, .netPnl = 0, .totalR = 0, .winRate = 0, .avgR = 0,
                .grossProfit = 0, .grossLoss = 0, .avgWin = 0, .avgLoss = 0, .expectancy = 0,
                .avgDiscipline = 0, .largestWin = 0, .largestLoss = 0, .fees = 0,
                .capped = 0, .cappedText = "N/A", .openText = "N/A", .groupText = "-"},
    SummaryCase{.name = "ThreeWinners", .trades = {withR(100, 1), withR(200, 2), withR(300, 3)},
                .n = 3, .winners = 3, .losers = 0, .netPnl = 600, .totalR = 6, .winRate = 100, .avgR = 2,
                .grossProfit = 600, .grossLoss = 0, .avgWin = 200, .avgLoss = 0, .expectancy = 200,
                .avgDiscipline = 100, .largestWin = 300, .largestLoss = 0, .fees = 0,
                .capped = kInf, .cappedText = "∞", .openText = "All wins", .groupText = "-"},
    SummaryCase{.name = "OnlyBreakeven", .trades = {withR(0, 0), withR(0, 0)},
                .n = 2, .winners = 0, .losers = 0, .netPnl = 0, .totalR = 0, .winRate = 0, .avgR = 0,
                .grossProfit = 0, .grossLoss = 0, .avgWin = 0, .avgLoss = 0, .expectancy = 0,
                .avgDiscipline = 100, .largestWin = 0, .largestLoss = 0, .fees = 0,
                .capped = 0, .cappedText = "0.00", .openText = "N/A", .groupText = "-"},
    // One winner of 300 and one breakeven trade: expectancy 150.
    SummaryCase{.name = "WinnerAndBreakeven", .trades = {withR(300, 3), withR(0, 0)},
                .n = 2, .winners = 1, .losers = 0, .netPnl = 300, .totalR = 3, .winRate = 50, .avgR = 1.5,
                .grossProfit = 300, .grossLoss = 0, .avgWin = 300, .avgLoss = 0, .expectancy = 150,
                .avgDiscipline = 100, .largestWin = 300, .largestLoss = 0, .fees = 0,
                .capped = kInf, .cappedText = "∞", .openText = "All wins", .groupText = "-"},
    // A trade without R counts 0 in total R and stays in the denominator; the breakeven trade
    // weighs on the loss side of the expectancy (0.25 x 300 - 0.75 x 75); the open one is skipped.
    SummaryCase{.name = "Mixed",
                .trades = {withR(300, 3, 90, 2.5), withR(-100, -1, 60), withR(0, std::nullopt, 80, 1),
                           withR(-50, -0.5, 70), openTrade("2025-01-06T10:00:00.000Z")},
                .n = 4, .winners = 1, .losers = 2, .netPnl = 150, .totalR = 1.5, .winRate = 25, .avgR = 0.375,
                .grossProfit = 300, .grossLoss = 150, .avgWin = 300, .avgLoss = 75, .expectancy = 18.75,
                .avgDiscipline = 75, .largestWin = 300, .largestLoss = -100, .fees = 3.5,
                .capped = 2, .cappedText = "2.00", .openText = "2.00", .groupText = "2.00"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Summary, AverageROfTradesWithROnlyCountsTradesThatHaveOne)
{
    // The R values add up to 1. Over all three trades that is 1/3, over the two that have R it is
    // 0.5.
    const std::vector<TradePtr> trades{withR(100, 2), withR(-50, std::nullopt), withR(-100, -1)};
    EXPECT_DOUBLE_EQ(summarizeTrades(trades).avgR, 1.0 / 3);
    EXPECT_DOUBLE_EQ(*averageROfTradesWithR(trades), 0.5);
    // With no R at all the result is empty, so it cannot be mistaken for an average of 0.
    EXPECT_FALSE(averageROfTradesWithR(std::vector<TradePtr>{withR(10, std::nullopt)}));
    EXPECT_FALSE(averageROfTradesWithR({}));
}

TEST(Extremes, TiesFollowInputOrder)
{
    // The pairs have equal results but are separate records, and the checks compare pointers, so
    // they show which one of a tie was picked.
    const auto a = closedTrade(50);
    const auto b = closedTrade(50);
    const auto c = closedTrade(-20);
    const auto d = closedTrade(-20);
    const std::vector<TradePtr> list{a, c, b, d};
    // The two directions break ties differently: the best is the first of its equals, the worst is
    // the last.
    EXPECT_EQ(bestTrade(list), a);
    EXPECT_EQ(worstTrade(list), d);
    const std::vector<TradePtr> one{c};
    // A single losing trade is both best and worst; the best need not be a winner.
    EXPECT_EQ(bestTrade(one), c);
    EXPECT_EQ(worstTrade(one), c);
    // Null stands for no closed trade, whether the list is empty or holds only open ones.
    EXPECT_EQ(bestTrade({}), nullptr);
    EXPECT_EQ(worstTrade(std::vector<TradePtr>{openTrade("2025-01-06T10:00:00.000Z")}), nullptr);
}

TEST(Extremes, RuleBreakingLosses)
{
    // Either sign is enough to make a loss rule-breaking: the plan was not followed, or a check
    // failed.
    const auto notFollowed = edited(closedTrade(-80), [](Trade& t) { t.followedPlan = false; });
    const auto violated =
        edited(closedTrade(-80), [](Trade& t) { t.ruleChecks = {failedCheck("Minimum R:R")}; });
    // Failing only the consecutive-loss check does not make a trade rule-breaking.
    const auto streakOnly =
        edited(closedTrade(-500), [](Trade& t) { t.ruleChecks = {failedCheck("Max Consecutive Losses")}; });
    // Two records that must be passed over: this one broke the plan but won, and the next lost the
    // most but kept to the rules.
    const auto brokenWinner = edited(closedTrade(40), [](Trade& t) { t.followedPlan = false; });
    const auto cleanLoss = closedTrade(-900);

    // Both candidates lost 80, so the first in the list wins the tie. The larger losses of 500 and
    // 900 do not qualify.
    EXPECT_EQ(biggestRuleBreakingLoss(std::vector<TradePtr>{cleanLoss, streakOnly, notFollowed, violated}),
              notFollowed);
    EXPECT_EQ(biggestRuleBreakingLoss(std::vector<TradePtr>{cleanLoss, streakOnly, brokenWinner}), nullptr);
    // Gives the signed amount of the loss, and 0 when no trade qualifies.
    EXPECT_DOUBLE_EQ(largestRuleBreakLoss(std::vector<TradePtr>{cleanLoss, violated, brokenWinner}), -80);
    EXPECT_DOUBLE_EQ(largestRuleBreakLoss(std::vector<TradePtr>{cleanLoss, brokenWinner}), 0);
}

TEST(Tallies, CountDescendingThenFirstMet)
{
    // Late entry and Oversized both reach 2, and Late entry leads because this trade is read
    // first. FOMO and fomo stay separate since letter case counts.
    const auto t1 = edited(closedTrade(-1), [](Trade& t) {
        t.mistakeTags = {"FOMO", "Late entry"};
        t.ruleChecks = {failedCheck("Minimum R:R"), failedCheck("Max Consecutive Losses")};
    });
    const auto t2 = edited(closedTrade(-1), [](Trade& t) {
        t.mistakeTags = {"Oversized", "Late entry", "fomo"};
        t.ruleChecks = {failedCheck("Max Risk Per Trade"), failedCheck("Minimum R:R")};
    });
    const auto t3 = edited(closedTrade(1), [](Trade& t) { t.mistakeTags = {"Oversized"}; });
    const std::vector<TradePtr> list{t1, t2, t3};
    EXPECT_EQ(mistakeTagCounts(list),
              (std::vector<TallyEntry>{{"Late entry", 2}, {"Oversized", 2}, {"FOMO", 1}, {"fomo", 1}}));
    // The failed consecutive-loss check of the first trade is left out of this tally, in line with
    // the rule-breaking losses above.
    EXPECT_EQ(violationCountsByRule(list),
              (std::vector<TallyEntry>{{"Minimum R:R", 2}, {"Max Risk Per Trade", 1}}));
    EXPECT_TRUE(mistakeTagCounts({}).empty());
}

// Results in time order with the figures expected from them. Both drawdowns are positive amounts
// here, unlike the signed drawdown on a path point.
struct PathCase {
    const char* name;
    std::vector<double> pnls;
    double maxDrawdown;
    double currentDrawdown;
    int streak;
};

class Path : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(Path, DrawdownsAndLossStreak)
{
    const auto& c = GetParam();
    const auto summary = equitySummary(sequence(c.pnls));
    EXPECT_DOUBLE_EQ(summary.maxDrawdown, c.maxDrawdown);
    EXPECT_DOUBLE_EQ(summary.currentDrawdown, c.currentDrawdown);
    EXPECT_EQ(summary.longestLossStreak, c.streak);
}

// The peak starts at 0, so losses of 100 and 50 at the start already make a drawdown of 150.
// NewHighThenDip runs 100, 70, 120, 40: the peak is 120 and the last fall is 80. A breakeven trade
// neither adds to a loss streak nor ends it, so -10, 0, -10 is a streak of 2.
INSTANTIATE_TEST_SUITE_P(Stats, Path,
                         ::testing::Values(PathCase{"Empty", {}, 0, 0, 0},
                                           PathCase{"LossesFromStart", {-100, -50}, 150, 150, 2},
                                           PathCase{"Recovered", {-100, -50, 200}, 150, 0, 2},
                                           PathCase{"BreakevenKeepsRun", {-10, 0, -10}, 20, 20, 2},
                                           PathCase{"WinnerBreaksRun", {-10, 5, -10}, 15, 15, 1},
                                           PathCase{"OnlyBreakeven", {0, 0}, 0, 0, 0},
                                           PathCase{"NewHighThenDip", {100, -30, 50, -80}, 80, 80, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Path, PointsFollowResultTimeWhateverTheStoredOrder)
{
    // Stored newest first; the open trade is left out; equal times keep stored order.
    const auto first = closedTrade(-100, "2025-01-06T09:00:00.000Z");
    const auto second = closedTrade(-50, "", "2025-01-06T10:00:00.000Z"); // no close time: opened time
    // These two close at the same moment, so only their stored order can decide which comes first.
    const auto tieA = closedTrade(200, "2025-01-06T11:00:00.000Z");
    const auto tieB = closedTrade(-20, "2025-01-06T11:00:00.000Z");
    const std::vector<TradePtr> stored{tieA, tieB, openTrade("2025-01-06T12:00:00.000Z"), second, first};
    const auto path = equityPath(stored);
    ASSERT_EQ(path.size(), 4u);
    // Path points hold plain pointers to the trades, so the trades must outlive the path.
    EXPECT_EQ(path[0].trade, first.get());
    EXPECT_EQ(path[1].trade, second.get());
    EXPECT_EQ(path[2].trade, tieA.get());
    EXPECT_EQ(path[3].trade, tieB.get());
    EXPECT_DOUBLE_EQ(path[1].cumulative, -150);
    // The running total is -150, but the peak never drops below its start of 0, so the drawdown is
    // the full -150.
    EXPECT_DOUBLE_EQ(path[1].peak, 0);
    EXPECT_DOUBLE_EQ(path[1].drawdown, -150);
    EXPECT_DOUBLE_EQ(path[2].cumulative, 50);
    // The gain of 200 lifts -150 to 50 and sets a new peak; the 20 lost next is measured from
    // there.
    EXPECT_DOUBLE_EQ(path[2].peak, 50);
    EXPECT_DOUBLE_EQ(path[3].drawdown, -20);
    // These are positions in the stored list, not trades. Unlike the path, the order keeps the
    // open trade: position 2, last at 12:00.
    EXPECT_EQ(timeOrder(stored), (std::vector<std::uint32_t>{4, 3, 0, 1, 2}));
}

TEST(Path, WorstDayIsLowestSumEarliestOnTie)
{
    // Takes the list by value so that each check can pass its trades in braces.
    const auto worst = [](std::vector<TradePtr> trades) { return equitySummary(trades).worstDay; };
    EXPECT_FALSE(worst({}));
    // The days add up to 40 and 10, so the worst day can still be a gain.
    EXPECT_EQ(worst({closedTrade(30, "2025-01-06T09:00:00.000Z"), closedTrade(10, "2025-01-06T10:00:00.000Z"),
                     closedTrade(10, "2025-01-07T09:00:00.000Z")}),
              (DayTotal{"2025-01-07", 10}));
    // The later day is listed first, which shows that a tie goes to the earlier date and not to
    // the first one met.
    EXPECT_EQ(
        worst({closedTrade(-5, "2025-01-09T09:00:00.000Z"), closedTrade(-5, "2025-01-08T09:00:00.000Z")}),
        (DayTotal{"2025-01-08", -5}));
}

TEST(Days, DayStatsAndDayCounts)
{
    // Three checks fail but only two count as violations, because the consecutive-loss check is
    // left out here too.
    const auto violated = edited(closedTrade(-40, "2025-01-06T10:00:00.000Z"), [](Trade& t) {
        t.ruleChecks = {failedCheck("Minimum R:R"), failedCheck("Max Risk Per Trade"),
                        failedCheck("Max Consecutive Losses")};
    });
    const std::vector<TradePtr> day{closedTrade(100, "2025-01-06T09:00:00.000Z"), violated,
                                    closedTrade(0, "2025-01-06T11:00:00.000Z")};
    const auto d = dayStats(day);
    EXPECT_DOUBLE_EQ(d.netPnl, 60);
    EXPECT_EQ(d.count, 3);
    // The breakeven trade stays in the denominator, giving 1 win in 3. The factor is 100 / 40 =
    // 2.5.
    EXPECT_DOUBLE_EQ(d.winRate, 100.0 / 3);
    EXPECT_DOUBLE_EQ(d.profitFactor, 2.5);
    EXPECT_EQ(d.violations, 2);
    // Here the factor is a plain number with no empty state: infinity without losses and 0 without
    // trades.
    EXPECT_DOUBLE_EQ(dayStats(std::vector<TradePtr>{closedTrade(5)}).profitFactor, kInf);
    EXPECT_DOUBLE_EQ(dayStats({}).profitFactor, 0);

    // The first day nets 40 - 50 = -10 and is not green despite its winner. The last two trades
    // close a minute apart, on either side of midnight UTC, and fall on separate days.
    const std::vector<TradePtr> days{closedTrade(40, "2025-01-06T09:00:00.000Z"),
                                     closedTrade(-50, "2025-01-06T23:59:00.000Z"),
                                     closedTrade(10, "2025-01-07T00:00:00.000Z")};
    const auto counts = countDays(days);
    EXPECT_EQ(counts.tradingDays, 2);
    EXPECT_EQ(counts.greenDays, 1);
}

TEST(DayKeys, UtcAndLocalKeysDifferWestOfUtc)
{
    // Has to be in place before the local keys are computed, and must live until the end of the
    // test.
    test::ScopedTz tz("America/New_York");
    struct Case {
        const char* closedAt;
        const char* utcDay;
        const char* utcMonth;
        const char* localDay;
    };
    const std::vector<Case> cases = {
        // 23:30 New York on the last day of a month is the next UTC day and month.
        {"2025-01-01T04:30:00.000Z", "2025-01-01", "2025-01", "2024-12-31"},
        // Around the spring change: 23:30 EDT is 03:30Z; 23:30 EST the night before is 04:30Z.
        {"2026-03-09T03:30:00.000Z", "2026-03-09", "2026-03", "2026-03-08"},
        {"2026-03-08T04:30:00.000Z", "2026-03-08", "2026-03", "2026-03-07"},
        {"2026-03-08T05:30:00.000Z", "2026-03-08", "2026-03", "2026-03-08"},
    };
    for (const auto& c : cases) {
        const auto t = closedTrade(1, c.closedAt);
        EXPECT_EQ(utcDayKey(*t), c.utcDay) << c.closedAt;
        EXPECT_EQ(utcMonthKey(*t), c.utcMonth) << c.closedAt;
        EXPECT_EQ(localDayKey(*t), c.localDay) << c.closedAt;
    }
    // A time that cannot be parsed gives an empty key.
    EXPECT_EQ(localDayKey(*closedTrade(1, "not a time")), "");
}

// Both labels use the trimmed setup first. Only setupLabel then tries the strategy, so a trade
// with just a strategy is "Trend" in one and "Unlabeled" in the other.
TEST(Labels, SetupAndChartSetup)
{
    struct Case {
        const char* setup;
        const char* strategy;
        const char* label;
        const char* chartLabel;
    };
    const std::vector<Case> cases = {
        {" Breakout ", "Trend", "Breakout", "Breakout"},
        {"  ", " Trend ", "Trend", "Unlabeled"},
        {"", "", "Unlabeled", "Unlabeled"},
    };
    for (const auto& c : cases) {
        Trade t;
        t.setup = c.setup;
        t.strategy = c.strategy;
        EXPECT_EQ(setupLabel(t), c.label) << c.setup << "|" << c.strategy;
        EXPECT_EQ(chartSetupLabel(t), c.chartLabel) << c.setup << "|" << c.strategy;
    }
}

TEST(Texts, CappedProfitFactor)
{
    // The second argument is the number of trades, which lets a factor of 0 without trades read
    // "N/A".
    EXPECT_EQ(cappedProfitFactorText(kInf, 3), "∞");
    EXPECT_EQ(cappedProfitFactorText(0, 0), "N/A");
    EXPECT_EQ(cappedProfitFactorText(1.255, 4), "1.25"); // 1.255 is stored just below the half
}

TEST(Texts, GroupProfitFactorSortsNoneLowest)
{
    // An empty factor sorts below any number, even a negative one. Two empty factors are not less
    // than each other, which a sort needs from its comparison.
    EXPECT_TRUE(groupProfitFactorLess(std::nullopt, -1.0));
    EXPECT_FALSE(groupProfitFactorLess(0.0, std::nullopt));
    EXPECT_FALSE(groupProfitFactorLess(std::nullopt, std::nullopt));
    EXPECT_TRUE(groupProfitFactorLess(0.5, 2.0));
}

} // namespace
} // namespace qm
