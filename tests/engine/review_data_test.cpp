/*
 * Checks the review page's figures and texts against journals small enough to work out by hand.
 * Most tests turn short trade descriptions into records with makeAll and pass them straight to one
 * summary function. The account and page tests instead build a whole Journal, which is narrowed by
 * scope and then by period before anything is summed. Tests that place trades or reviews in a
 * period set the time zone first, because month boundaries follow the local clock.
 */
#include "engine/review_data.h"

#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::make;
using test::makeAll;
using test::ScopedTz;

TEST(PeriodSummary, SetupsUseSetupElseStrategyAndSkipUnlabelled)
{
    // The label is trimmed before grouping, so both spellings fall into one total: -50 + -20 =
    // -70. The unlabelled 100 must not leak into it.
    const auto s = summarizePeriod(makeAll({
        {.pnl = -50, .setup = "Breakout"},
        {.pnl = 100}, // no setup, no strategy: in no setup
        {.pnl = -20, .setup = " Breakout "},
    }));
    ASSERT_TRUE(s.bestSetup);
    EXPECT_EQ(*s.bestSetup, (SetupTotal{"Breakout", -70}));
    // With a single setup there is nothing to contrast, so the worst one stays empty instead of
    // repeating the best, even though its total is a loss.
    EXPECT_FALSE(s.worstSetup);

    // The second trade has no setup, so its strategy serves as the label and competes with real
    // setups on equal terms.
    const auto two = summarizePeriod(makeAll({
        {.pnl = -50, .setup = "Breakout"},
        {.pnl = 30, .strategy = "Fade"},
        {.pnl = 30, .setup = "Gap"},
    }));
    EXPECT_EQ(*two.bestSetup, (SetupTotal{"Fade", 30})); // first met among equals
    EXPECT_EQ(*two.worstSetup, (SetupTotal{"Breakout", -50}));
}

struct ProfitFactorCase {
    const char* name;
    std::vector<double> pnls;
    const char* text;
};

class PeriodProfitFactor : public ::testing::TestWithParam<ProfitFactorCase>
{
};

TEST_P(PeriodProfitFactor, OpenFormText)
{
    std::vector<test::TradeShape> shapes;
    for (const double p : GetParam().pnls) {
        shapes.push_back({.pnl = p});
    }
    EXPECT_EQ(profitFactorText(summarizePeriod(makeAll(shapes)).stats), GetParam().text);
}

// The factor is gross profit over gross loss, 30 / 20 = 1.50 in the mixed case. Without a loss
// there is no divisor, so words stand in: winners alone read differently from breakeven trades or
// an empty period.
INSTANTIATE_TEST_SUITE_P(Review, PeriodProfitFactor,
                         ::testing::Values(ProfitFactorCase{"TwoWinners", {10, 20}, "All wins"},
                                           ProfitFactorCase{"OnlyBreakeven", {0, 0}, "N/A"},
                                           ProfitFactorCase{"Empty", {}, "N/A"},
                                           ProfitFactorCase{"Mixed", {30, -20}, "1.50"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeriodSummary, ExtremesTagsAndViolations)
{
    const auto trades = makeAll({
        {.pnl = 50, .symbol = "ES", .tags = {"FOMO"}, .violations = {"A", "B"}},
        {.pnl = 50, .symbol = "NQ", .tags = {"Late", "FOMO"}, .violations = {"C", "D", "A"}},
        {.pnl = -40, .symbol = "CL", .followedPlan = false},
        {.pnl = -40, .symbol = "GC"},
    });
    const auto s = summarizePeriod(trades);
    // Ties go opposite ways: of the two trades at 50 the first listed is best, while of the two at
    // -40 the last listed is worst.
    EXPECT_EQ(s.best->symbol, "ES");
    EXPECT_EQ(s.worst->symbol, "GC");
    // CL and GC lose the same amount, but only CL went against the plan.
    EXPECT_EQ(s.biggestBrokenLoss->symbol, "CL");
    EXPECT_EQ(*s.topTag, (TallyEntry{"FOMO", 2}));
    // The list stops at three. A counts twice and leads; B, C and D have one each and keep the
    // order in which they were met, so D drops out.
    EXPECT_EQ(s.topViolations, (std::vector<TallyEntry>{{"A", 2}, {"B", 1}, {"C", 1}}));
}

TEST(RiskReview, AllTimeFiguresWithAProfitableWorstDay)
{
    const auto r = riskReview(makeAll({
        {.pnl = 40, .at = "2025-01-06T15:00:00.000Z"},
        {.pnl = 10, .at = "2025-01-07T15:00:00.000Z"},
    }));
    ASSERT_TRUE(r.worstDay);
    // The worst day is the lowest daily total, not necessarily a losing one: 10 is below 40.
    EXPECT_EQ(*r.worstDay, (DayTotal{"2025-01-07", 10}));
    EXPECT_EQ(r.largestViolationLoss, 0);

    const auto losses = riskReview(makeAll({
        {.pnl = -100, .at = "2025-01-06T15:00:00.000Z", .followedPlan = false},
        {.pnl = -50, .at = "2025-01-06T16:00:00.000Z"},
        {.pnl = 200, .at = "2025-01-06T17:00:00.000Z"},
    }));
    // The running total goes 0, -100, -150, 50. The peak starts at zero, so the deepest fall is
    // 150, and the last trade sets a new peak that brings the current drawdown back to 0.
    EXPECT_EQ(losses.maxDD, 150);
    EXPECT_EQ(losses.currentDD, 0);
    EXPECT_EQ(losses.longestLossStreak, 2);
    EXPECT_EQ(losses.largestViolationLoss, -100);
}

TEST(DisciplineTrend, MonthsWithTradesOnlyLastTwelve)
{
    const auto gap = disciplineTrend(makeAll({
        {.pnl = 1, .at = "2025-05-02T10:00:00.000Z", .discipline = 80},
        {.pnl = 1, .at = "2025-03-02T10:00:00.000Z", .followedPlan = false, .discipline = 90},
        {.pnl = 1, .at = "2025-03-03T10:00:00.000Z", .discipline = 85},
        {.pnl = 1, .at = "2025-03-04T10:00:00.000Z", .violations = {"Minimum R:R"}, .discipline = 80},
    }));
    // April has no trades and gets no point. March averages (90 + 85 + 80) / 3 = 85 for
    // discipline, and its last figure is 33 because one trade of three is free of both a broken
    // plan and a failed check.
    EXPECT_EQ(gap, (std::vector<TrendPoint>{{"2025-03", "Mar 25", 85, 33}, {"2025-05", "May 25", 80, 100}}));

    std::vector<test::TradeShape> shapes;
    // Thirteen months run from January 2024 to January 2025, one more than the trend keeps, so the
    // oldest has to go.
    for (int m = 1; m <= 13; ++m) {
        const int year = m <= 12 ? 2024 : 2025;
        const int month = m <= 12 ? m : 1;
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-10T10:00:00.000Z", year, month);
        shapes.push_back({.pnl = 1, .at = when, .discipline = 50.5}); // 50.5 rounds up
    }
    const auto year = disciplineTrend(makeAll(shapes));
    ASSERT_EQ(year.size(), 12u);
    EXPECT_EQ(year.front().label, "Feb 24");
    EXPECT_EQ(year.back().label, "Jan 25");
    EXPECT_EQ(year.back().discipline, 51);
}

TEST(DrawdownCurve, UnderwaterFromAnEmptyStart)
{
    // The running total is -100, then -150.004, which is rounded to -150, then 49.996. That last
    // value is above the starting zero, so the curve returns to the surface.
    const auto points = drawdownCurve(test::sequence({-100, -50.004, 200}));
    EXPECT_EQ(points, (std::vector<DrawdownPoint>{{"#1", -100}, {"#2", -150}, {"#3", 0}}));
}

// Builds a fresh journal on each call, so a test may change its own copy. The padded and blank
// names, the archived account and the trade of an unlisted account are there on purpose, and
// several tests count on these exact amounts.
Journal twoAccountJournal()
{
    Journal j;
    j.accounts = {test::account("acct_a", "  Main  "),
                  test::account("acct_b", " ", AccountType::PropChallenge)};
    j.accounts[1].archived = true;
    j.activeAccountId = "acct_a";
    j.account = j.accounts[0];
    j.trades = makeAll({
        {.pnl = -30, .at = "2025-02-01T10:00:00.000Z", .followedPlan = false, .accountId = "acct_b"},
        {.pnl = 20, .at = "2025-01-05T10:00:00.000Z"}, // no account: the first one's
        {.pnl = 10, .at = "2025-01-04T10:00:00.000Z", .accountId = "acct_a"},
        {.pnl = 99, .at = "2025-01-04T10:00:00.000Z", .accountId = "acct_gone"},
    });
    j.trades.push_back(test::openTrade("2025-03-01T09:00:00.000Z")); // open, first account
    return j;
}

TEST(AccountComparison, OneRowPerAccountInAccountOrder)
{
    const auto rows = accountComparison(twoAccountJournal());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Main");
    EXPECT_TRUE(rows[0].isActive);
    // Only closed trades are counted and summed, 20 + 10 = 30; the trade of the unlisted account
    // appears in no row.
    EXPECT_EQ(rows[0].trades, 2);
    EXPECT_EQ(rows[0].netPnl, 30);
    EXPECT_EQ(rows[0].lastTradeAt, "2025-03-01T09:00:00.000Z"); // the open trade counts
    EXPECT_EQ(rows[1].name, "Unnamed account");
    EXPECT_EQ(rows[1].type, "Prop Challenge");
    EXPECT_TRUE(rows[1].archived);
    EXPECT_EQ(rows[1].maxDrawdown, 30);
    EXPECT_EQ(rows[1].ruleBreakLosses, 1);
}

TEST(ReviewPage, ScopeChoiceAndComparisonWithAnArchivedAccount)
{
    ScopedTz tz("UTC");
    const auto j = twoAccountJournal();
    const auto d =
        reviewPageData(j, PeriodKind::Month, 0, ReviewScope::Active, at("2025-01-20T12:00:00.000Z"));
    EXPECT_TRUE(d.scopeData.showScopeChoice);
    EXPECT_FALSE(chartsOfferScopeChoice(j)); // the second account is archived
    EXPECT_EQ(d.scopeData.comparison.size(), 2u);
    EXPECT_EQ(d.scopeData.scopeName, "Main");
    // January holds the closed trades of the 4th and 5th for the first account. The loss in
    // February is outside the month and belongs to the other account.
    EXPECT_EQ(d.summary.trades.size(), 2u);
    EXPECT_EQ(riskReviewNote(d.scopeData), "Based on logged trades in Main.");

    const auto all =
        reviewPageData(j, PeriodKind::Month, 0, ReviewScope::All, at("2025-01-20T12:00:00.000Z"));
    EXPECT_EQ(all.summary.trades.size(), 3u); // the unknown account's trade is in the journal too
    EXPECT_EQ(riskReviewNote(all.scopeData), "Based on logged trades across all accounts.");
}

TEST(ReviewPage, PeriodTradesKeepStoredOrderForTies)
{
    // The zone decides two rows. Read as UTC, 23:30 on January 31 would be February 1 in New
    // York's reckoning of nothing here; read locally it stays in January, while 05:00Z on February
    // 1 is local midnight and falls outside.
    ScopedTz tz("America/New_York");
    Journal j;
    // Stored newest first; equal P&Ls make the stored order visible in best and worst trade.
    j.trades = makeAll({
        {.pnl = 50, .at = "2025-01-31T23:30:00", .symbol = "LOCAL"}, // no zone: read on the computer's clock
        {.pnl = -10, .at = "2025-01-20T15:00:00.000Z", .symbol = "B"},
        {.pnl = 50, .at = "2025-01-10T15:00:00.000Z", .symbol = "A"},
        {.pnl = -10, .at = "2025-01-05T15:00:00.000Z", .symbol = "C"},
        {.pnl = 99, .at = "2025-02-01T05:00:00.000Z", .symbol = "FEB"}, // Feb 1, 00:00 in New York
        {.pnl = 99, .at = "garbage", .symbol = "X"},
    });
    const auto data = reviewScopeData(j, ReviewScope::All);
    const auto january = periodContaining(PeriodKind::Month, *parseCalendarDate("2025-01-15"));
    const auto s = periodSummary(data, january);
    std::vector<std::string> symbols;
    for (const auto& t : s.trades) {
        symbols.push_back(t->symbol);
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"LOCAL", "B", "A", "C"}));
    EXPECT_EQ(s.best->symbol, "LOCAL");
    // B and C tie at -10, and the later one in stored order wins, which would show at once if the
    // trades were reordered.
    EXPECT_EQ(s.worst->symbol, "C");
    // Filtering the closed trades directly must give the same records in the same order as the
    // summary made from the scope data.
    EXPECT_EQ(tradesInPeriod(data.closed, january), s.trades);
}

TEST(ReviewPage, EmptyJournalHasNoAllTimeSections)
{
    ScopedTz tz("UTC");
    const auto d =
        reviewPageData(Journal{}, PeriodKind::Week, 0, ReviewScope::Active, at("2025-01-20T12:00:00.000Z"));
    EXPECT_FALSE(d.hasScopedTrades());
    EXPECT_TRUE(d.summary.trades.empty());
    EXPECT_TRUE(d.scopeData.trend.empty());
    EXPECT_TRUE(d.scopeData.drawdown.empty());
    EXPECT_FALSE(d.scopeData.showScopeChoice);
    EXPECT_TRUE(d.scopeData.comparison.empty());
}

TEST(ReviewNotes, ScopeNewestFirstAndPeriodForExport)
{
    ScopedTz tz("UTC");
    Journal j = twoAccountJournal();
    j.disciplineReviews = std::vector<DisciplineReview>{
        test::review("acct_a", "2025-01-02T10:00:00.000Z", "Loss"),
        test::review("acct_b", "2025-01-09T10:00:00.000Z", "Rule break"),
        test::review("acct_a", "2024-12-30T10:00:00.000Z", "Old", true),
    };
    const auto active = scopedReviews(j, ReviewScope::Active);
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[0].trigger, "Loss");
    EXPECT_EQ(scopedReviews(j, ReviewScope::All).size(), 3u);
    // The optional last argument limits how many reviews come back.
    EXPECT_EQ(scopedReviews(j, ReviewScope::All, 1).size(), 1u);

    const auto january = reviewPeriod(PeriodKind::Month, 0, at("2025-01-20T12:00:00.000Z"));
    const auto inJanuary = reviewsInPeriod(j, ReviewScope::Active, january);
    ASSERT_EQ(inJanuary.size(), 1u); // the December review still shows on the page, not in the export
    EXPECT_EQ(inJanuary[0].trigger, "Loss");
    // The time is written in the local zone, hence the fixed UTC above. The closing phrase comes
    // from the stop flag set on this review.
    EXPECT_EQ(reviewCardHeading(active[1]), "12/30/2024, 10:00:00 AM · Old · Chose to stop for the day");
}

TEST(ReviewTexts, DrawdownAndStreak)
{
    // The depth is passed as a positive amount and shown as negative. Rounding comes before the
    // sign, so 0.004 becomes a plain zero while 0.006 becomes a cent.
    EXPECT_EQ(drawdownText(0.004), "$0.00");
    EXPECT_EQ(drawdownText(0.006), "-$0.01");
    EXPECT_EQ(drawdownText(1234.5, "USDT"), "USDT -1,234.50");
    EXPECT_EQ(tradeCountText(1), "1 trade");
    EXPECT_EQ(tradeCountText(0), "0 trades");
}

} // namespace
} // namespace qm
