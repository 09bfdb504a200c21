// The Performance Breakdown and the Playbook Performance table from the closed trades' facts and
// breakdown keys: every dimension equals grouping the trades by groupKeys and summarising each
// group's list, and keys and facts carried through random edits give what a fresh build gives.
#include "engine/breakdowns.h"

#include "engine/closed_trade_facts.h"
#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace qm {
namespace {

using test::ScopedTz;
using test::TradeShape;

// The groups as the dimension's definition gives them: each trade in each of its keys' lists, in
// first-met order, each list summarised on its own.
std::vector<GroupStats> groupedByKeys(TradeList trades, BreakdownDimension d)
{
    std::unordered_map<std::string, std::size_t> index;
    std::vector<std::pair<std::string, std::vector<TradePtr>>> groups;
    for (const TradePtr& t : trades) {
        if (!t || !t->pnl) {
            continue;
        }
        for (const std::string& key : groupKeys(*t, d)) {
            auto [it, inserted] = index.try_emplace(key, groups.size());
            if (inserted) {
                groups.emplace_back(key, std::vector<TradePtr>{});
            }
            groups[it->second].second.push_back(t);
        }
    }
    std::vector<GroupStats> rows;
    for (const auto& [label, list] : groups) {
        const TradeSetStats s = summarizeTrades(list, ProfitFactorForm::Group);
        rows.push_back({label, s.trades, s.winRate, s.netPnl, s.avgR, s.expectancy, s.profitFactor, s.largestWin,
                        s.largestLoss, s.avgDiscipline});
    }
    return rows;
}

void expectSameGroups(const std::vector<GroupStats>& got, const std::vector<GroupStats>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("group " + want[i].label);
        EXPECT_EQ(got[i].label, want[i].label);
        EXPECT_EQ(got[i].trades, want[i].trades);
        EXPECT_EQ(got[i].winRate, want[i].winRate);
        EXPECT_EQ(got[i].pnl, want[i].pnl);
        EXPECT_EQ(got[i].avgR, want[i].avgR);
        EXPECT_EQ(got[i].expectancy, want[i].expectancy);
        EXPECT_EQ(got[i].profitFactor, want[i].profitFactor);
        EXPECT_EQ(got[i].largestWin, want[i].largestWin);
        EXPECT_EQ(got[i].largestLoss, want[i].largestLoss);
        EXPECT_EQ(got[i].discipline, want[i].discipline);
    }
}

void expectSamePlaybooks(const std::vector<PlaybookStats>& got, const std::vector<PlaybookStats>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("playbook " + want[i].playbook.name);
        EXPECT_EQ(got[i].playbook.name, want[i].playbook.name);
        EXPECT_EQ(got[i].trades, want[i].trades);
        EXPECT_EQ(got[i].winRate, want[i].winRate);
        EXPECT_EQ(got[i].pnl, want[i].pnl);
        EXPECT_EQ(got[i].avgR, want[i].avgR);
        EXPECT_EQ(got[i].expectancy, want[i].expectancy);
        EXPECT_EQ(got[i].discipline, want[i].discipline);
        EXPECT_EQ(got[i].fitWarnings, want[i].fitWarnings);
        EXPECT_EQ(got[i].topMistake, want[i].topMistake);
        EXPECT_EQ(got[i].largestLoss, want[i].largestLoss);
        EXPECT_EQ(got[i].lastTraded, want[i].lastTraded);
    }
}

// Trades that spread over every dimension's groups: blank and padded setups with and without a
// strategy, several symbols, sessions, tags (one repeated within a trade, many on some), violations, times
// across days, months and time forms, winners, losers and breakeven trades.
TradeShape randomShape(std::mt19937_64& g)
{
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    const char* setups[] = {"ORB", " ORB ", "Pullback", "", "  ", "VWAP fade"};
    const char* strategies[] = {"", "Trend", " Pullback"};
    const char* symbols[] = {"NQ", "ES", "", "EURUSD"};
    const char* sessions[] = {"", "London", "New York"};
    const char* tags[] = {"FOMO", "Late entry", "Moved stop"};
    TradeShape s;
    s.pnl = pick(8) == 0 ? 0.0 : static_cast<double>(pick(40001)) / 100.0 - 200;
    s.at = "2025-0" + std::to_string(1 + pick(4)) + "-1" + std::to_string(pick(10)) + "T0" +
           std::to_string(pick(10)) + ":30:00.000Z";
    if (pick(15) == 0) {
        s.at = "2025-03-02T01:30:00+05:00";
    } else if (pick(30) == 0) {
        s.at = "not a time";
    }
    if (pick(3) != 0) {
        s.r = static_cast<double>(pick(801)) / 100.0 - 3;
    }
    s.setup = setups[pick(6)];
    s.strategy = strategies[pick(3)];
    s.symbol = symbols[pick(4)];
    s.session = sessions[pick(3)];
    // Now and then more tags than the facts keep beside the record.
    for (std::size_t k = pick(10) == 0 ? 5 + pick(3) : pick(3); k > 0; --k) {
        s.tags.push_back(tags[pick(3)]);
    }
    if (pick(4) == 0) {
        s.violations = {pick(2) == 0 ? "Max Risk Per Trade" : "Max Consecutive Losses"};
    }
    s.followedPlan = pick(5) != 0;
    s.discipline = static_cast<double>(pick(101));
    if (pick(6) == 0) {
        s.fit = "needs_review";
    }
    return s;
}

std::vector<Playbook> somePlaybooks()
{
    std::vector<Playbook> playbooks(5);
    playbooks[0].name = "ORB";
    playbooks[1].name = " Pullback";
    playbooks[2].name = "ORB"; // a second playbook of the same name counts the same trades
    playbooks[3].name = "Trend";
    playbooks[4].name = "Retired and unused";
    playbooks[4].status = "retired";
    return playbooks;
}

TEST(BreakdownKeys, EveryDimensionEqualsGroupingByKeys)
{
    ScopedTz tz("America/New_York");
    std::mt19937_64 g(3);
    std::vector<TradeShape> shapes;
    for (int i = 0; i < 600; ++i) {
        shapes.push_back(randomShape(g));
    }
    auto trades = test::makeAll(shapes);
    trades.insert(trades.begin() + 2, std::make_shared<const Trade>(test::tradeRecord(std::nullopt, "2025-02-01T10:00:00.000Z")));
    for (const BreakdownDimension d : breakdownDimensions()) {
        SCOPED_TRACE(std::string(dimensionLabel(d)));
        expectSameGroups(breakdownGroups(trades, d), groupedByKeys(trades, d));
    }
}

// The Charts tab carries the facts and the shown dimension's keys from one version of the trade
// list to the next: after any run of adds, edits, deletes, reopened and duplicated records, the
// breakdown of every dimension and the playbook table equal those made afresh.
TEST(BreakdownKeys, CarriedThroughRandomChangesEqualFreshOnes)
{
    ScopedTz tz("Asia/Kolkata");
    std::mt19937_64 g(29);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    std::vector<TradePtr> pool;
    for (int i = 0; i < 300; ++i) {
        pool.push_back(test::make(randomShape(g)));
    }
    std::vector<TradePtr> trades(pool.begin(), pool.begin() + 100);
    const auto playbooks = somePlaybooks();
    std::vector<ClosedTradeFacts> facts = closedTradeFacts(trades);
    std::vector<BreakdownKeys> keys;
    for (const BreakdownDimension d : breakdownDimensions()) {
        keys.push_back(breakdownKeys(facts, d));
    }
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::vector<TradePtr> next = trades;
        const std::size_t changes = step % 40 == 39 ? 120 : 1 + pick(3); // now and then most of the list
        for (std::size_t c = 0; c < changes; ++c) {
            const std::size_t kind = next.empty() ? 0 : pick(5);
            if (kind == 0) {
                next.insert(next.begin() + static_cast<std::ptrdiff_t>(next.empty() ? 0 : pick(next.size() + 1)),
                            pool[pick(pool.size())]);
            } else if (kind == 1) {
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size())));
            } else if (kind == 2) {
                next.insert(next.begin(), next[pick(next.size())]); // the same record twice
            } else {
                const std::size_t at = pick(next.size());
                TradeShape shape = randomShape(g);
                TradePtr edited = test::make(shape);
                if (kind == 4 && pick(3) == 0) {
                    Trade reopened = *edited;
                    reopened.pnl.reset();
                    edited = std::make_shared<const Trade>(std::move(reopened));
                }
                next[at] = edited;
            }
        }
        std::vector<ClosedTradeFacts> nextFacts = updateClosedTradeFacts(facts, trades, next);
        for (BreakdownKeys& k : keys) {
            k = updateBreakdownKeys(std::move(k), trades, next, nextFacts);
        }
        facts = std::move(nextFacts);
        trades = std::move(next);
        for (const BreakdownKeys& k : keys) {
            SCOPED_TRACE(std::string(dimensionLabel(k.dimension)));
            expectSameGroups(breakdownGroupsOf(facts, k), breakdownGroups(trades, k.dimension));
        }
        expectSamePlaybooks(playbookPerformanceOf(facts, playbooks), playbookPerformance(trades, playbooks));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
