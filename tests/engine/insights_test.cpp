/*
 * Feeds short lists of made-up trades to edgeInsights and compares the sentences it returns with
 * the full expected list. The small builders turn bare numbers into trade shapes, timed stamps
 * them and puts them in journal order, and the parameter table pairs them with expected text.
 * Because whole vectors are compared, an extra sentence, a missing one or a changed order fails a
 * case just as wrong wording does. A case therefore has to keep the other rules quiet, which is
 * why many shapes carry a P&L of zero.
 */
#include "engine/insights.h"

#include "review_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qm {
namespace {

using Shapes = std::vector<test::TradeShape>;

// One hour apart in the order given, stored newest first as the journal keeps them.
std::vector<TradePtr> timed(Shapes shapes)
{
    // The shapes were taken by value, so stamping them leaves the caller's list alone. The index
    // becomes the hour, so lists must stay within 24 entries to give real times.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        char when[48];
        std::snprintf(when, sizeof when, "2025-01-06T%02zu:00:00.000Z", i);
        shapes[i].at = when;
    }
    auto trades = test::makeAll(shapes);
    // Cases are written oldest first. Turning the finished trades round gives newest-first storage
    // while the stamps keep the true order, which the after-a-loss cases depend on.
    std::reverse(trades.begin(), trades.end());
    return trades;
}

// Values are in time order, oldest first, so a value's left neighbour is the trade placed before
// it.
Shapes pnls(const std::vector<double>& values)
{
    Shapes shapes;
    for (const double v : values) {
        shapes.push_back({.pnl = v});
    }
    return shapes;
}

Shapes withViolations(const std::vector<std::pair<const char*, int>>& sessions)
{
    // The plain first trade brings a list of four sessions up to five trades. Four trades yield
    // nothing, as the BelowThreshold case expects.
    Shapes shapes = {{.pnl = 0}};
    for (const auto& [session, count] : sessions) {
        // One trade is built per pair and carries count copies of the same violation, so
        // {"LONDON", 2} is one trade with two violations.
        shapes.push_back(
            {.pnl = 0,
             .violations = std::vector<std::string>(static_cast<std::size_t>(count), "Minimum R:R"),
             .session = session});
    }
    return shapes;
}

Shapes withRisk(const std::vector<std::pair<double, double>>& riskAndR)
{
    Shapes shapes;
    for (const auto& [risk, r] : riskAndR) {
        // A P&L of zero makes the trade neither winner nor loser, which leaves risk and R as the
        // figures that can speak.
        shapes.push_back({.pnl = 0, .r = r, .riskPct = risk});
    }
    return shapes;
}

struct InsightCase {
    const char* name;
    Shapes trades;
    std::vector<std::string> expected;
};

class Insights : public ::testing::TestWithParam<InsightCase>
{
};

TEST_P(Insights, RulesAndThresholds)
{
    // An empty expected list means that no rule may speak at all.
    EXPECT_EQ(edgeInsights(timed(GetParam().trades)), GetParam().expected);
}

// Two results need their sums. With risks 0.5, 0.5, 0.5, 1, 2, 2 the dividing line is the upper
// middle value, 1; with three at 0.5 and three at 1 it is also 1, so nothing lies above it. After
// a loss, the trades following a loss are set against those following a non-loss: in 0, 0, 0, -60,
// -30, -30, -30 that is -30 against (0 + 0 - 60) / 3 = -20, the first trade having no predecessor.
// Equal averages read as better.
INSTANTIATE_TEST_SUITE_P(
    Charts, Insights,
    ::testing::Values(
        InsightCase{
            "BelowThreshold", {{.pnl = 100, .setup = "Gap"}, {.pnl = -50, .setup = "ORB"}, {}, {}}, {}},
        InsightCase{"BestAndWeakestSetup",
                    {{.pnl = 100, .setup = "Gap"},
                     {.pnl = 50, .setup = "Gap"},
                     {.pnl = -30, .setup = "ORB"},
                     {.pnl = 0, .setup = "ORB"},
                     {.pnl = 0}},
                    {"Based on current trades: \"Gap\" is your best setup at $150.00 across 2 trades.",
                     "Based on current trades: \"ORB\" is your weakest setup at -$30.00 across 2 trades."}},
        InsightCase{"NoBestSetupWhenNoneGained",
                    {{.pnl = -10, .setup = "A"},
                     {.pnl = -20, .setup = "B"},
                     {.setup = "A"},
                     {.setup = "A"},
                     {.setup = "A"}},
                    {"Based on current trades: \"B\" is your weakest setup at -$20.00 across 1 trade."}},
        InsightCase{"WinnersAgainstLosers",
                    {{.pnl = 5, .r = 2}, {.pnl = 5, .r = 1}, {.pnl = -5, .r = -1}, {.pnl = -5}, {.pnl = 0}},
                    {"Early signal: your average winner is +1.50R and your average loser is -0.50R."}},
        InsightCase{"ProfitableWhenFollowingThePlan",
                    {{.pnl = 30},
                     {.pnl = 0},
                     {.pnl = 0},
                     {.pnl = -10, .followedPlan = false},
                     {.pnl = 0, .followedPlan = false}},
                    {"Based on current trades: you are profitable when following your plan (avg $10.00) and "
                     "negative when breaking it (avg -$5.00)."}},
        InsightCase{
            "PlanComparisonOtherwise",
            {{.pnl = 0},
             {.pnl = 0},
             {.pnl = 0},
             {.pnl = 10, .followedPlan = false},
             {.pnl = 0, .followedPlan = false}},
            {"Based on current trades: trades that followed your plan averaged $0.00 per trade vs $5.00 "
             "when the plan was broken."}},
        InsightCase{"SessionAtFortyPercent",
                    withViolations({{"LONDON", 2}, {"NEW_YORK_AM", 1}, {"ASIA", 1}, {"", 1}}),
                    {"Early signal: most rule violations happen during your LONDON session (2 of 5)."}},
        InsightCase{"SessionBelowFortyPercent",
                    withViolations({{"LONDON", 2}, {"NEW_YORK_AM", 2}, {"ASIA", 1}, {"", 1}}),
                    {}},
        InsightCase{"SessionNeedsTwoSessions",
                    withViolations({{"LONDON", 2}, {"LONDON", 1}, {"LONDON", 1}, {"LONDON", 1}}),
                    {}},
        InsightCase{"RiskMedianLeavesNoHighGroup",
                    withRisk({{0.5, 2}, {0.5, 2}, {0.5, 2}, {1, -1}, {1, -1}, {1, -1}}),
                    {}},
        InsightCase{
            "RiskingMoreEarnsLessR",
            withRisk({{0.5, 1}, {2, -1}, {0.5, 1}, {1, 1}, {2, -1}, {0.5, 1}}),
            {"Early signal: risking above 1.0% of account shows lower average R (-1.00R) than risking at or "
             "below it (1.00R)."}},
        InsightCase{"AfterALossEqualReadsBetter",
                    pnls({0, 0, 0, -60, -20, -20, -20}),
                    {"Early signal: trades placed right after a loss perform better than average (-$20.00 vs "
                     "-$20.00 per trade)."}},
        InsightCase{"AfterALossWorse",
                    pnls({0, 0, 0, -60, -30, -30, -30}),
                    {"Early signal: trades placed right after a loss perform worse than average (-$30.00 vs "
                     "-$20.00 per trade)."}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm
