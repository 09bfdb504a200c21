/*
 * Measures trading-day windows, date and time zone conversion and money formatting with Google
 * Benchmark. Inputs are prepared before each state loop, so only the loop body is timed, and
 * results go through DoNotOptimize so that the compiler cannot drop the calls. The fixed kNow
 * gives every run the same moment to work on.
 */
#include "engine/format.h"
#include "engine/trading_time.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace std::chrono;

const qm::Instant kNow = qm::parseIso("2026-03-10T22:00:00.000Z").value();

std::vector<qm::Trade> tradesAroundNow(int count)
{
    std::vector<qm::Trade> trades(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // One close every 7 minutes going back from kNow, about 206 per 24 hours; 100000 trades
        // reach back some 486 days.
        trades[static_cast<std::size_t>(i)].closedAt = qm::toIso(kNow - minutes{7 * i});
    }
    return trades;
}

// The status walks every trade of the account: the window once, then a parse and two comparisons.
void BM_ClosedWithin100k(benchmark::State& state)
{
    const auto trades = tradesAroundNow(100000);
    const qm::Settings settings;
    for (auto _ : state) {
        const qm::TradingDayWindow window = qm::tradingDayWindow(settings, kNow);
        int today = 0;
        for (const qm::Trade& t : trades) {
            today += qm::closedWithin(t, window) ? 1 : 0;
        }
        benchmark::DoNotOptimize(today);
    }
}
BENCHMARK(BM_ClosedWithin100k)->Unit(benchmark::kMillisecond);

void BM_TradingDayWindow(benchmark::State& state)
{
    qm::Settings settings;
    settings.dailyResetSchedule = static_cast<qm::DailyResetSchedule>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::tradingDayWindow(settings, kNow));
    }
}
// Each argument arrives as state.range(0) and is cast to the reset schedule, so this registers two
// runs, for values 0 and 2.
BENCHMARK(BM_TradingDayWindow)->Arg(0)->Arg(2);

void BM_LocalDateKey(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::localDateKey(kNow));
    }
}
BENCHMARK(BM_LocalDateKey);

void BM_ZonedWallClock(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            qm::instantToZonedWallClock("2026-03-10T22:00:00.000Z", "America/Chicago", kNow));
    }
}
BENCHMARK(BM_ZonedWallClock);

void BM_Money(benchmark::State& state)
{
    double v = -1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::money(v, "USD"));
        // Moves the amount on each pass, so the calls do not all format the same number.
        v += 0.01;
    }
}
BENCHMARK(BM_Money);

} // namespace
