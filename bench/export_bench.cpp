// Writing the trades CSV of a large journal.
#include "store/csv_export.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Trades with the fields a real journal fills: notes, tags, rule checks, options now and then.
std::vector<qm::TradePtr> generatedTrades(std::size_t count)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<qm::TradePtr> trades;
    trades.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto t = std::make_shared<qm::Trade>();
        t->id = "trade_" + std::to_string(100000000 + i) + "-aaaa-4bbb-8ccc-dddddddddddd";
        t->accountId = pick(3) ? "acct_main" : "acct_prop";
        t->symbol = pick(2) ? "NQ" : "EURUSD";
        t->direction = pick(2) ? qm::Direction::Long : qm::Direction::Short;
        t->entryPrice = 18000 + pick(200000) / 100.0;
        t->exitPrice = t->entryPrice + (pick(4000) - 2000) / 100.0;
        t->stopLoss = t->entryPrice - 12.5;
        t->takeProfit = t->entryPrice + 30.25;
        t->positionInput = 1 + pick(5);
        t->pnl = (*t->exitPrice - t->entryPrice) * 20 * t->positionInput;
        t->rMultiple = *t->pnl / 250.0;
        t->plannedRisk = 250;
        t->plannedReward = 605;
        t->plannedRR = 2.42;
        t->plannedRiskPct = 0.5;
        t->accountSize = 50000;
        t->fees = 4.12;
        t->openedAt = "2026-07-09T13:30:00.000Z";
        t->closedAt = "2026-07-09T14:15:00.000Z";
        t->createdAt = t->openedAt;
        t->updatedAt = *t->closedAt;
        t->setup = "Liquidity Sweep";
        t->session = "NEW_YORK_AM";
        t->timeframe = "5m";
        t->emotionalState = "Calm";
        t->confidenceScore = 7;
        t->notes = pick(3) ? "Waited for the retest, \"clean\" entry.\nScaled out at 1R." : "";
        if (pick(4) == 0) {
            t->mistakeTags = {"FOMO", "Moved Stop"};
            qm::RuleCheck failed;
            failed.ruleName = "Max Risk Per Trade";
            failed.passed = false;
            t->ruleChecks.push_back(failed);
        }
        t->disciplineScore = t->ruleChecks.empty() ? 100 : 75;
        trades.push_back(std::move(t));
    }
    return trades;
}

void BM_TradesCsv(benchmark::State& state)
{
    const std::vector<qm::TradePtr> trades = generatedTrades(static_cast<std::size_t>(state.range(0)));
    std::vector<qm::Account> accounts(2);
    accounts[0].id = "acct_main";
    accounts[1].id = "acct_prop";
    accounts[1].name = "Prop Challenge";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = qm::tradesCsv(trades, accounts);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TradesCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
