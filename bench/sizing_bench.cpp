// Throughput of the position calculator and of the trade builder on one core.

#include "engine/decimal.h"
#include "engine/trade_builder.h"
#include "engine/trade_math.h"
#include "model/time.h"

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace qm {
namespace {

// A forex lot trade with the stop 0.005 below the entry and the target 0.01 above, a planned
// reward of twice the risk; the exit at 1.105 takes half of that move.
TradeMathInput eurusd()
{
    TradeMathInput in;
    in.symbol = "EURUSD";
    in.profile = InstrumentProfile::Forex;
    in.mode = PositionMode::Lot;
    in.entryPrice = 1.1;
    in.stopLoss = 1.095;
    in.takeProfit = 1.11;
    in.exitPrice = 1.105;
    in.positionInput = 1;
    in.accountSize = 10000;
    in.riskPercent = 1;
    return in;
}

// The short counterpart, so the stop lies above the entry: 19.25 points of risk, 61.5 points to
// the target, and an exit 21.75 points in profit. Profile and mode keep the defaults of
// TradeMathInput.
TradeMathInput nqShort()
{
    TradeMathInput in;
    in.symbol = "NQ";
    in.direction = Direction::Short;
    in.entryPrice = 18012.25;
    in.stopLoss = 18031.5;
    in.takeProfit = 17950.75;
    in.exitPrice = 17990.5;
    in.positionInput = 2;
    in.accountSize = 51234.56;
    in.riskPercent = 0.75;
    return in;
}

void BM_TradeMath(benchmark::State& state)
{
    const TradeMathInput inputs[] = {eurusd(), nqShort()};
    std::size_t i = 0;
    for (auto _ : state) {
        // The low bit of the counter alternates between the two inputs, so the time is an average
        // over both. The mask fits exactly two entries; another input needs a different index.
        benchmark::DoNotOptimize(computeTradeMath(inputs[i++ & 1]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TradeMath);

void BM_DecimalDivide(benchmark::State& state)
{
    // Converted ahead of the loop, so that only the division is timed.
    const Decimal a = Decimal::fromDouble(18012.25);
    const Decimal b = Decimal::fromDouble(1.095);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a / b);
    }
}
BENCHMARK(BM_DecimalDivide);

void BM_DecimalFromAndToDouble(benchmark::State& state)
{
    double v = 1.105;
    for (auto _ : state) {
        // Both conversions are timed together, as one round trip.
        benchmark::DoNotOptimize(Decimal::fromDouble(v).toRoundedDouble());
    }
}
BENCHMARK(BM_DecimalFromAndToDouble);

// The input of a trade still open: it has neither exit price nor closing time, which
// BM_RebuildTrade adds.
TradeInput loggedTrade()
{
    TradeInput in;
    in.symbol = "NQ";
    in.instrumentProfile = "FUTURES";
    in.positionMode = "CONTRACT";
    in.direction = "SHORT";
    in.entryPrice = 18012.25;
    in.stopLoss = 18031.5;
    in.takeProfit = 17950.75;
    in.positionInput = 2;
    in.accountSize = 51234.56;
    in.riskPercent = 0.75;
    in.session = "NEW_YORK_AM";
    in.setup = "Liquidity Sweep";
    in.accountId = "acct_bench";
    in.openedAt = "2025-03-04T14:30:00.000Z";
    return in;
}

// The account's earlier trades feed the loss streak of every build.
std::vector<TradePtr> history(int count)
{
    std::vector<TradePtr> trades;
    const Instant start = *parseIso("2025-01-01T14:30:00.000Z");
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<Trade>();
        t->id = "trade_" + std::to_string(i);
        // One hour apart, oldest first. With 1000 trades the last opens on 12 February, still
        // before the logged trade of 4 March.
        t->openedAt = toIso(start + std::chrono::hours(i));
        // One win, then two losses, repeating: indexes 0 and 3 win, 1, 2, 4 and 5 lose.
        t->pnl = i % 3 == 0 ? 120.0 : -80.0;
        trades.push_back(std::move(t));
    }
    return trades;
}

void BM_BuildTrade(benchmark::State& state)
{
    const TradeInput input = loggedTrade();
    Plan plan;
    plan.id = "plan_bench";
    const auto preceding = history(static_cast<int>(state.range(0)));
    const Instant now = *parseIso("2025-03-04T14:31:00.000Z");
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildTrade(input, &plan, preceding, {}, now));
    }
    state.SetItemsProcessed(state.iterations());
}
// The run with no earlier trades is the baseline; what the others take beyond it is the cost of
// the history.
BENCHMARK(BM_BuildTrade)->Arg(0)->Arg(100)->Arg(1000);

// Closing a stored trade: the rebuild path, input taken from the record.
void BM_RebuildTrade(benchmark::State& state)
{
    Plan plan;
    plan.id = "plan_bench";
    const Instant now = *parseIso("2025-03-04T14:31:00.000Z");
    const Trade stored = buildTrade(loggedTrade(), &plan, {}, {}, now);
    for (auto _ : state) {
        // Taken afresh from the unchanged record each time, so extraction is part of the measured
        // cost and every iteration closes the same open trade.
        TradeInput change = tradeInputFrom(stored);
        change.exitPrice = 17990.5;
        change.closedAt = "2025-03-04T15:02:00.000Z";
        benchmark::DoNotOptimize(buildTrade(change, &plan, {}, {}, now));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RebuildTrade);

} // namespace
} // namespace qm
