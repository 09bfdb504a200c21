/*
 * Checks the data behind the charts: R buckets, win and loss counts, sums per setup and per day,
 * the equity curve and plan adherence. The tests feed small trade lists to one chart function at a
 * time and compare whole points, label, value and colour together. The last test covers the
 * combined result, which stays empty until five trades are closed.
 */
#include "engine/chart_data.h"

#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::makeAll;
using test::ScopedTz;

struct BucketCase {
    // No value means the trade has no R recorded.
    std::optional<double> r;
    const char* bucket;
};

class RBuckets : public ::testing::TestWithParam<BucketCase>
{
};

// Checks all seven buckets for one trade, so a value on a border can be neither counted twice nor
// lost.
TEST_P(RBuckets, EachRLandsInOneBucket)
{
    const auto points = rDistribution(makeAll({{.pnl = 1, .r = GetParam().r}}));
    ASSERT_EQ(points.size(), 7u);
    for (const auto& p : points) {
        EXPECT_EQ(p.value, p.label == GetParam().bucket ? 1 : 0) << p.label;
    }
}

// A bucket includes its lower border: -2 goes to "-2R to -1R", 1 to "1R to 2R", and 3 to the top
// bucket despite its "> 3R" label. A missing R is counted as 0.
INSTANTIATE_TEST_SUITE_P(Charts, RBuckets,
                         ::testing::Values(BucketCase{-3, "< -2R"}, BucketCase{-2, "-2R to -1R"},
                                           BucketCase{-1.5, "-2R to -1R"}, BucketCase{-1, "-1R to 0R"},
                                           BucketCase{-0.01, "-1R to 0R"},
                                           BucketCase{std::nullopt, "0R to 1R"}, BucketCase{0, "0R to 1R"},
                                           BucketCase{0.99, "0R to 1R"}, BucketCase{1, "1R to 2R"},
                                           BucketCase{2.5, "2R to 3R"}, BucketCase{3, "> 3R"}));

// The buckets exist even without trades. Positions 2 and 3 are neighbours where the colour
// changes.
TEST(Charts, BucketColoursFollowTheSide)
{
    const auto points = rDistribution({});
    EXPECT_EQ(points[2].color, "#f87171");
    EXPECT_EQ(points[3].color, "#34d399");
}

// A result of exactly 0 is breakeven. Without such trades both the third point and its part of the
// subtitle disappear.
TEST(Charts, WinLossCountsAndSubtitle)
{
    const auto mixed = makeAll({{.pnl = 5}, {.pnl = -1}, {.pnl = -2}, {.pnl = 0}});
    EXPECT_EQ(winLossSubtitle(mixed), "1 win - 2 losses - 1 breakeven");
    ASSERT_EQ(winLossCounts(mixed).size(), 3u);
    EXPECT_EQ(winLossCounts(mixed)[2], (ChartPoint{"Breakeven", 1, "#71717a"}));

    const auto noEven = makeAll({{.pnl = 5}, {.pnl = 6}, {.pnl = -1}});
    EXPECT_EQ(winLossSubtitle(noEven), "2 wins - 1 loss");
    EXPECT_EQ(winLossCounts(noEven).size(), 2u);
}

// The first trade has just a strategy, so it is Unlabeled here, and its 10.004 is rounded to 10.
// Blanks around the setup are ignored, which joins the two ORB trades into 50 and puts them ahead
// of Gap.
TEST(Charts, SetupBarsIgnoreTheStrategy)
{
    const auto points = pnlBySetup(makeAll({
        {.pnl = 10.004, .strategy = "Breakout"},
        {.pnl = 30, .setup = "Gap"},
        {.pnl = 30, .setup = " ORB"},
        {.pnl = 20, .setup = "ORB "},
    }));
    EXPECT_EQ(points, (std::vector<ChartPoint>{{"ORB", 50, {}}, {"Gap", 30, {}}, {"Unlabeled", 10, {}}}));
}

// The first two trades share 6 January in New York: 25.556 - 10 = 15.556, shown as 15.56. The
// equity curve takes them in time order, not list order, so it starts with the gain.
TEST(Charts, DailyPnlUsesTheLocalDay)
{
    ScopedTz tz("America/New_York");
    // 22:30 on Jan 6 in New York is already Jan 7 in UTC.
    const auto trades = makeAll({
        {.pnl = -10, .at = "2025-01-07T03:30:00.000Z"},
        {.pnl = 25.556, .at = "2025-01-06T15:00:00.000Z"},
        {.pnl = 5, .at = "2025-01-12T15:00:00.000Z"},
    });
    EXPECT_EQ(dailyPnl(trades), (std::vector<ChartPoint>{{"Jan 6", 15.56, {}}, {"Jan 12", 5, {}}}));
    const auto equity = equityCurve(trades);
    ASSERT_EQ(equity.size(), 3u);
    EXPECT_EQ(equity[0], (EquityCurvePoint{"#1", "Jan 06", 25.56}));
    EXPECT_EQ(equity[1], (EquityCurvePoint{"#2", "Jan 06", 15.56}));
}

// The colour belongs to the category, so a loss made within the plan stays green.
TEST(Charts, PlanColoursStayWhateverTheSign)
{
    const auto points = planFollowedVsBroken(makeAll({{.pnl = -5}, {.pnl = 8, .followedPlan = false}}));
    EXPECT_EQ(points,
              (std::vector<ChartPoint>{{"Plan Followed", -5, "#34d399"}, {"Plan Broken", 8, "#f87171"}}));
}

TEST(Charts, BelowTheThresholdOnlyThePlaceholder)
{
    EXPECT_EQ(analyticsPlaceholderText(4),
              "Log at least 5 closed trades to unlock your first edge report. 1 more to go.");
    EXPECT_EQ(analyticsPlaceholderText(0), "Log at least 5 closed trades to unlock your first edge report.");

    auto four = makeAll({{.pnl = 1}, {.pnl = 1}, {.pnl = -1}, {.pnl = 2}});
    // An open trade makes five in the list but must not count towards the five needed.
    four.push_back(test::openTrade("2025-01-06T10:00:00.000Z"));
    const auto locked = chartsData(four);
    EXPECT_EQ(locked.closedTrades, 4);
    EXPECT_FALSE(locked.unlocked);
    EXPECT_TRUE(locked.equity.empty());

    four.push_back(test::make({.pnl = 3}));
    const auto open = chartsData(four);
    EXPECT_TRUE(open.unlocked);
    EXPECT_EQ(open.equity.size(), 5u);
    EXPECT_EQ(open.rBuckets.size(), 7u);
}

} // namespace
} // namespace qm
