// Throughput of the position calculator and of the trade builder on one core.

#include "engine/decimal.h"
#include "engine/trade_math.h"

#include <benchmark/benchmark.h>

namespace qm {
namespace {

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
        benchmark::DoNotOptimize(computeTradeMath(inputs[i++ & 1]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TradeMath);

void BM_DecimalDivide(benchmark::State& state)
{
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
        benchmark::DoNotOptimize(Decimal::fromDouble(v).toRoundedDouble());
    }
}
BENCHMARK(BM_DecimalFromAndToDouble);

} // namespace
} // namespace qm
