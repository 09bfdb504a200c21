// The dashboard's own figures after a commit, over every trade of a long journal (the
// all-accounts scope, the larger one): operational status, main insight, Needs Attention, the
// checklist, the summary card sums, the equity range cuts and the recent trades.

#include "engine/account_status.h"
#include "engine/dashboard_snapshot.h"
#include "engine/dashboard_status.h"
#include "engine/equity_range.h"
#include "engine/getting_started.h"
#include "engine/main_insight.h"
#include "engine/needs_attention.h"
#include "journal_generator.h"
#include "model/journal_ops.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// A fixed clock keeps the thirty-day sum and the equity range starts on the same dates in every
// run. It is parsed during static initialisation, where value() would throw on a text that does
// not parse.
const qm::Instant kNow = qm::parseIso("2026-12-14T21:30:00.000Z").value();

// Generates the journal for a size on the first request and keeps it until the process ends.
// Entries of a std::map do not move when others are added, so a returned reference stays valid.
// Benchmarks that ask for the same size share one journal and must only read it.
const qm::Journal& journalOf(std::int64_t trades)
{
    static std::map<std::int64_t, qm::Journal> cache;
    auto it = cache.find(trades);
    if (it == cache.end()) {
        it = cache.emplace(trades, qm::bench::generateJournal({.trades = static_cast<std::size_t>(trades)})).first;
    }
    return it->second;
}

void BM_DashboardFigures(benchmark::State& state)
{
    const qm::Journal& j = journalOf(state.range(0));
    const qm::TradeList trades = j.trades;
    const qm::Plan* plan = qm::activePlan(j);
    // Worked out before the loop, because the library times only the loop body. The account status
    // is therefore an input to the figures below and not part of their cost.
    const qm::AccountStatus status = qm::computeAccountStatus(trades, j.account, j.settings, kNow);
    qm::RiskProtocol protocol;
    for (auto _ : state) {
        const auto op = qm::operationalStatus(trades, status, protocol, plan);
        const auto insight = qm::mainInsight(trades, plan, qm::MainInsightFocus::Auto);
        const auto attention = qm::needsAttention(trades, status.safeToTrade, kNow, {});
        // Built anew in each pass, so filling it counts towards the time. Members not set here
        // keep their defaults.
        qm::ChecklistInputs in;
        in.account = &j.account;
        in.activePlan = plan;
        in.scope = trades;
        const auto items = qm::gettingStartedItems(in);
        // Unlike quantities (money, a trade count, cut results) are added into one double only so
        // that a single value depends on every call. The total itself has no meaning.
        double sums = qm::realizedPnlLast30Days(trades, kNow) + qm::averageClosedR(trades).trades;
        for (const auto range : qm::kEquityRanges) {
            sums += static_cast<double>(qm::equityRangeCut(trades, qm::equityRangeStart(range, kNow)));
        }
        const auto recent = qm::latestOpenedTrades(trades);
        // Without these sinks the optimiser could drop work whose result is never read.
        benchmark::DoNotOptimize(op);
        benchmark::DoNotOptimize(insight);
        benchmark::DoNotOptimize(attention);
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(sums);
        benchmark::DoNotOptimize(recent);
    }
    state.counters["trades"] = static_cast<double>(trades.size());
}
// The sizes are ten times apart: work that is linear in the trades should take about ten times as
// long, and a steeper rise points to something worse.
BENCHMARK(BM_DashboardFigures)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The violation rows of the "All Needs Attention" list, newest first.
void BM_DashboardViolationRows(benchmark::State& state)
{
    const qm::Journal& j = journalOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::violationRows(j.trades, {}));
    }
}
BENCHMARK(BM_DashboardViolationRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the page computes on a commit: the single walk, and the checklist.
void BM_DashboardSnapshot(benchmark::State& state)
{
    const qm::Journal& j = journalOf(state.range(0));
    const qm::TradeList trades = j.trades;
    const qm::Plan* plan = qm::activePlan(j);
    const qm::AccountStatus status = qm::computeAccountStatus(trades, j.account, j.settings, kNow);
    const qm::RiskProtocol protocol;
    const qm::OpenedViolations opened;
    for (auto _ : state) {
        // The inputs hold addresses of status, protocol and opened, so those three are declared
        // outside the loop and outlive every use.
        qm::DashboardSnapshotInputs in{trades, &status, &protocol, plan, qm::MainInsightFocus::Auto, &opened, kNow};
        benchmark::DoNotOptimize(qm::snapshotDashboard(in));
        qm::ChecklistInputs checklist;
        checklist.account = &j.account;
        checklist.activePlan = plan;
        checklist.scope = trades;
        benchmark::DoNotOptimize(qm::gettingStartedItems(checklist));
    }
}
BENCHMARK(BM_DashboardSnapshot)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Each part alone, to see where the time goes.
template <class F> void part(benchmark::State& state, F f)
{
    // Shared frame of the part benchmarks: it prepares the inputs untimed and times nothing but f.
    // What f returns is ignored, so each lambda must hand its own result to DoNotOptimize.
    const qm::Journal& j = journalOf(state.range(0));
    const qm::TradeList trades = j.trades;
    const qm::AccountStatus status = qm::computeAccountStatus(trades, j.account, j.settings, kNow);
    for (auto _ : state) {
        f(j, trades, status);
    }
}
void BM_DashPartOperational(benchmark::State& s)
{
    // The active plan is looked up inside the lambda and so is timed here, while
    // BM_DashboardFigures looks it up once before its loop. The same holds for the insight part.
    part(s, [](const qm::Journal& j, qm::TradeList t, const qm::AccountStatus& st) {
        benchmark::DoNotOptimize(qm::operationalStatus(t, st, {}, qm::activePlan(j)));
    });
}
void BM_DashPartInsight(benchmark::State& s)
{
    part(s, [](const qm::Journal& j, qm::TradeList t, const qm::AccountStatus&) {
        benchmark::DoNotOptimize(qm::mainInsight(t, qm::activePlan(j), qm::MainInsightFocus::Auto));
    });
}
void BM_DashPartAttention(benchmark::State& s)
{
    part(s, [](const qm::Journal&, qm::TradeList t, const qm::AccountStatus& st) {
        benchmark::DoNotOptimize(qm::needsAttention(t, st.safeToTrade, kNow, {}));
    });
}
void BM_DashPartSums(benchmark::State& s)
{
    // Leaves out averageClosedR, which BM_DashboardFigures adds to its sums, so this part covers
    // slightly less than the sums there.
    part(s, [](const qm::Journal&, qm::TradeList t, const qm::AccountStatus&) {
        double sums = qm::realizedPnlLast30Days(t, kNow);
        for (const auto range : qm::kEquityRanges) {
            sums += static_cast<double>(qm::equityRangeCut(t, qm::equityRangeStart(range, kNow)));
        }
        benchmark::DoNotOptimize(sums);
    });
}
void BM_DashPartRecent(benchmark::State& s)
{
    part(s, [](const qm::Journal&, qm::TradeList t, const qm::AccountStatus&) {
        benchmark::DoNotOptimize(qm::latestOpenedTrades(t));
    });
}
// Run at 10,000 trades only, to be set against BM_DashboardFigures at that size. No part covers
// the checklist, so the parts do not add up to the whole.
BENCHMARK(BM_DashPartOperational)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashPartInsight)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashPartAttention)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashPartSums)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashPartRecent)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
