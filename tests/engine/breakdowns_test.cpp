/*
 * Checks how trades are grouped and summed by setup, tag, session or calendar period, and by
 * playbook. One shared set of five trades feeds the sorting and tag tests, with P&L sums chosen so
 * that two groups tie and the order of ties shows. The parameterised suites pair an input with its
 * full expected output, so an extra, missing or misplaced group fails. The key cases run under a
 * set time zone, because weekday and month groups depend on the local day.
 */
#include "engine/breakdowns.h"

#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::makeAll;

// Keeps the row order, so one vector comparison checks both which groups exist and how they are
// sorted.
std::vector<std::string> labels(const std::vector<GroupStats>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows) {
        out.push_back(r.label);
    }
    return out;
}

std::vector<TradePtr> sample()
{
    // Groups first met in the order Gap, orb, ORB, Unlabeled.
    return makeAll({
        {.pnl = 10, .setup = "Gap", .tags = {"FOMO", "Late"}},
        {.pnl = -10, .setup = "Gap", .tags = {"FOMO"}},
        {.pnl = 40, .setup = "orb"},
        {.pnl = 40, .strategy = "ORB"},
        {.pnl = -5},
    });
}

struct SortCase {
    // Becomes the test name suffix, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    BreakdownSort sort;
    std::vector<std::string> order;
};

class BreakdownOrder : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(BreakdownOrder, SortsStablyInGroupOrder)
{
    EXPECT_EQ(labels(performanceBreakdown(sample(), BreakdownDimension::Setup, GetParam().sort)),
              GetParam().order);
}

// P&L sums are Gap 10 - 10 = 0, orb 40, ORB 40 and Unlabeled -5. The tied orb and ORB stay in
// first-met order in both P&L directions, so a descending sort must not be a reversed ascending
// one. By label the two spellings do swap when the direction changes. A group with no profit
// factor ranks below 0.00.
INSTANTIATE_TEST_SUITE_P(
    Charts, BreakdownOrder,
    ::testing::Values(
        SortCase{"PnlDescendingByDefault", {}, {"orb", "ORB", "Gap", "Unlabeled"}},
        SortCase{"PnlAscending", {BreakdownColumn::Pnl, false}, {"Unlabeled", "Gap", "orb", "ORB"}},
        // Gap (PF 1.00) and Unlabeled (0.00) have losses; orb and ORB have none.
        SortCase{"ProfitFactorDescendingPutsNoneLast",
                 {BreakdownColumn::ProfitFactor, true},
                 {"Gap", "Unlabeled", "orb", "ORB"}},
        SortCase{"ProfitFactorAscendingPutsNoneFirst",
                 {BreakdownColumn::ProfitFactor, false},
                 {"orb", "ORB", "Unlabeled", "Gap"}},
        SortCase{
            "LabelAscendingIgnoresCase", {BreakdownColumn::Label, false}, {"Gap", "orb", "ORB", "Unlabeled"}},
        SortCase{"LabelDescending", {BreakdownColumn::Label, true}, {"Unlabeled", "ORB", "orb", "Gap"}},
        SortCase{"TradesDescending", {BreakdownColumn::Trades, true}, {"Gap", "orb", "ORB", "Unlabeled"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows come in the default order, P&L descending: untagged 40 + 40 - 5 = 75, Late 10, FOMO 10 - 10
// = 0. The first trade carries both tags and is counted under each, so group counts add up to 6
// for five trades.
TEST(Breakdown, ATradeCountsInEveryTagGroup)
{
    const auto rows = performanceBreakdown(sample(), BreakdownDimension::MistakeTag);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "No mistake tags");
    EXPECT_EQ(rows[0].trades, 3);
    EXPECT_EQ(rows[1].label, "Late");
    EXPECT_EQ(rows[2].label, "FOMO");
    EXPECT_EQ(rows[2].trades, 2);
    EXPECT_EQ(rows[2].winRate, 50);
    // The fallback label stands for the absence of tags, so it offers no drill-down, while a real
    // tag does.
    EXPECT_FALSE(canDrillDown(BreakdownDimension::MistakeTag, "No mistake tags"));
    EXPECT_TRUE(canDrillDown(BreakdownDimension::MistakeTag, "FOMO"));
}

struct KeyCase {
    const char* name;
    BreakdownDimension dimension;
    test::TradeShape trade;
    std::vector<std::string> keys;
};

class GroupKeys : public ::testing::TestWithParam<KeyCase>
{
};

// The zone has to be in force before the keys are computed, since weekday and month are read from
// local time.
TEST_P(GroupKeys, FallbacksAndLocalCalendar)
{
    test::ScopedTz tz("America/New_York");
    EXPECT_EQ(groupKeys(*test::make(GetParam().trade), GetParam().dimension), GetParam().keys);
}

// An empty shape shows the fallback label of each dimension. In the violations case "Max
// Consecutive Losses" is expected to be left out, while the other two keep their order. For the
// month case, 02:00 UTC on 1 January is 21:00 on 31 December in New York, hence Dec 2024.
INSTANTIATE_TEST_SUITE_P(
    Charts, GroupKeys,
    ::testing::Values(
        KeyCase{"Session", BreakdownDimension::Session, {}, {"No session"}},
        KeyCase{"Timeframe", BreakdownDimension::Timeframe, {}, {"Not set"}},
        KeyCase{"Emotion", BreakdownDimension::Emotion, {}, {"Not recorded"}},
        KeyCase{"Symbol", BreakdownDimension::Symbol, {.symbol = ""}, {"Unlabeled"}},
        KeyCase{"Violations",
                BreakdownDimension::RuleViolation,
                {.violations = {"Max Risk Per Trade", "Max Consecutive Losses", "Minimum R:R"}},
                {"Max Risk Per Trade", "Minimum R:R"}},
        KeyCase{"NoViolations", BreakdownDimension::RuleViolation, {}, {"No violations"}},
        // Wednesday 1 January 2025, 21:00 in New York, is already Thursday in UTC.
        KeyCase{
            "LocalWeekday", BreakdownDimension::DayOfWeek, {.at = "2025-01-02T02:00:00.000Z"}, {"Wednesday"}},
        KeyCase{"LocalMonth", BreakdownDimension::Month, {.at = "2025-01-01T02:00:00.000Z"}, {"Dec 2024"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrow marks just the sorted column. Choosing that column again flips its direction, while
// choosing another column starts it descending.
TEST(Breakdown, ColumnTitlesAndClicks)
{
    const BreakdownSort initial;
    EXPECT_EQ(columnTitle(BreakdownColumn::Pnl, BreakdownDimension::Setup, initial), "Total P&L ↓");
    EXPECT_EQ(columnTitle(BreakdownColumn::Label, BreakdownDimension::DayOfWeek, initial), "Day of Week");
    EXPECT_EQ(nextSort(initial, BreakdownColumn::Pnl), (BreakdownSort{BreakdownColumn::Pnl, false}));
    EXPECT_EQ(nextSort({BreakdownColumn::Pnl, false}, BreakdownColumn::AvgR),
              (BreakdownSort{BreakdownColumn::AvgR, true}));
    EXPECT_EQ(parseBreakdownDimension("dayOfWeek"), BreakdownDimension::DayOfWeek);
    EXPECT_EQ(breakdownDimensions().size(), 11u);
}

Playbook playbook(std::string name, std::string status = "active")
{
    Playbook p;
    // Must run before the move below, which leaves name unspecified.
    p.id = "pb_" + name;
    p.name = std::move(name);
    p.status = std::move(status);
    return p;
}

// The blanks around " ORB " are ignored when matching, but case is not. It gets -10 by setup and
// 30 by strategy, which makes 20. Gap leads with 50 and Fresh stays with 0, while Old is retired
// without trades and drops out.
TEST(PlaybookPerformance, ExactNamesRetiredWithoutTradesLeftOut)
{
    const auto trades = makeAll({
        {.pnl = 20, .at = "2025-01-06T10:00:00.000Z", .setup = "orb", .tags = {"Late"}},
        {.pnl = -10,
         .at = "2025-01-08T10:00:00.000Z",
         .setup = "ORB",
         .tags = {"FOMO"},
         .fit = "needs_review"},
        {.pnl = 30, .at = "2025-01-07T10:00:00.000Z", .strategy = "ORB", .tags = {"FOMO"}},
        {.pnl = 50, .setup = "Gap"},
    });
    const auto rows = playbookPerformance(trades, {playbook(" ORB "), playbook("Old", "retired"),
                                                   playbook("Fresh"), playbook("Gap", "retired")});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].playbook.name, "Gap"); // retired but traded
    EXPECT_EQ(rows[1].playbook.name, " ORB ");
    EXPECT_EQ(rows[1].trades, 2); // "orb" differs in case
    EXPECT_EQ(rows[1].pnl, 20);
    EXPECT_EQ(rows[1].fitWarnings, 1);
    EXPECT_EQ(rows[1].topMistake, (TallyEntry{"FOMO", 2}));
    EXPECT_EQ(rows[1].largestLoss, -10);
    // The latest time wins, not the last trade in the list, which closed on 7 January.
    EXPECT_EQ(rows[1].lastTraded, "2025-01-08T10:00:00.000Z");
    EXPECT_EQ(rows[2].playbook.name, "Fresh");
    EXPECT_EQ(rows[2].trades, 0);
    EXPECT_FALSE(rows[2].lastTraded);
}

} // namespace
} // namespace qm
