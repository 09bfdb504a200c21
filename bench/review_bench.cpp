// The Review page's data, the Charts tab's data and the printable reports over a generated
// journal of 100k trades.
#include "journal_generator.h"

#include "engine/breakdowns.h"
#include "engine/chart_data.h"
#include "engine/report_export.h"
#include "engine/review_data.h"
#include "engine/review_index.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qm;

const Journal& journal100k()
{
    static const Journal journal = [] {
        bench::GeneratorOptions options;
        options.trades = 100000;
        return bench::generateJournal(options);
    }();
    return journal;
}

const Instant kNow = bench::GeneratorOptions{}.newest;

const Journal& generated(std::size_t trades)
{
    static const Journal tenThousand = [] {
        bench::GeneratorOptions options;
        options.trades = 10000;
        return bench::generateJournal(options);
    }();
    return trades == 10000 ? tenThousand : journal100k();
}

// The next version of a journal after the commonest changes: a trade logged (in front, the newest
// result time), or one edited in the middle of the list to another result time and P&L.
Journal changedJournal(const Journal& journal, bool add)
{
    Journal next = journal;
    if (add) {
        auto t = std::make_shared<Trade>(*journal.trades.front());
        t->id = "trade_bench_added";
        t->openedAt = "2026-12-14T21:30:00.000Z";
        t->closedAt = "2026-12-14T21:45:00.000Z";
        t->pnl = 250;
        next.trades.insert(next.trades.begin(), std::move(t));
    } else {
        const std::size_t middle = journal.trades.size() / 2;
        auto t = std::make_shared<Trade>(*journal.trades[middle]);
        t->closedAt = "2025-06-02T15:00:00.000Z";
        t->pnl = -125;
        next.trades[middle] = std::move(t);
    }
    return next;
}

void BM_ReviewPageMonth100k(benchmark::State& state)
{
    const Journal& journal = journal100k();
    const auto scope = state.range(0) == 0 ? ReviewScope::Active : ReviewScope::All;
    for (auto _ : state) {
        ReviewPageData data = reviewPageData(journal, PeriodKind::Month, 0, scope, kNow);
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(scope == ReviewScope::Active ? "active account" : "all accounts");
}
BENCHMARK(BM_ReviewPageMonth100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The page once the journal's index is there: a scope change, or the page drawn again.
void BM_ReviewPageMonthFromIndex100k(benchmark::State& state)
{
    const Journal& journal = journal100k();
    const ReviewIndex index = buildReviewIndex(journal);
    const auto scope = state.range(0) == 0 ? ReviewScope::Active : ReviewScope::All;
    for (auto _ : state) {
        ReviewPageData data = reviewPageData(journal, index, PeriodKind::Month, 0, scope, kNow);
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(scope == ReviewScope::Active ? "active account" : "all accounts");
}
BENCHMARK(BM_ReviewPageMonthFromIndex100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a journal or scope change costs: everything on the page but the period summary.
void BM_ReviewScopeData100k(benchmark::State& state)
{
    const Journal& journal = journal100k();
    for (auto _ : state) {
        ReviewScopeData data = reviewScopeData(journal, ReviewScope::Active);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_ReviewScopeData100k)->Unit(benchmark::kMillisecond);

// The one walk over the trades that the scope data is computed from.
void BM_ReviewIndex100k(benchmark::State& state)
{
    const Journal& journal = journal100k();
    for (auto _ : state) {
        ReviewIndex index = buildReviewIndex(journal);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_ReviewIndex100k)->Unit(benchmark::kMillisecond);

// What a logged or edited trade costs the Review page's index: arg 0 the journal's trades, arg 1
// 0 for an added trade, 1 for an edited one.
void BM_ReviewIndexUpdate(benchmark::State& state)
{
    const Journal& before = generated(static_cast<std::size_t>(state.range(0)));
    const bool add = state.range(1) == 0;
    const Journal after = changedJournal(before, add);
    const ReviewIndex previous = buildReviewIndex(before);
    for (auto _ : state) {
        ReviewIndex index = updateReviewIndex(previous, before, after);
        benchmark::DoNotOptimize(index);
    }
    state.SetLabel(add ? "trade added" : "trade edited");
}
BENCHMARK(BM_ReviewIndexUpdate)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The Review page's data for the current month right after a trade is logged or edited: the
// index updated from the previous version's, then the page from it. Arg 2: 0 the active
// account's scope, 1 all accounts.
void BM_ReviewPageMonthAfterChange(benchmark::State& state)
{
    const Journal& before = generated(static_cast<std::size_t>(state.range(0)));
    const bool add = state.range(1) == 0;
    const auto scope = state.range(2) == 0 ? ReviewScope::Active : ReviewScope::All;
    const Journal after = changedJournal(before, add);
    const ReviewIndex previous = buildReviewIndex(before);
    for (auto _ : state) {
        const ReviewIndex index = updateReviewIndex(previous, before, after);
        ReviewPageData data = reviewPageData(after, index, PeriodKind::Month, 0, scope, kNow);
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(std::string(add ? "trade added, " : "trade edited, ") +
                   (scope == ReviewScope::Active ? "active account" : "all accounts"));
}
BENCHMARK(BM_ReviewPageMonthAfterChange)
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 1})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond);

// A scope change once the journal's index is there.
void BM_ReviewScopeDataFromIndex100k(benchmark::State& state)
{
    const Journal& journal = journal100k();
    const ReviewIndex index = buildReviewIndex(journal);
    const auto scope = state.range(0) == 0 ? ReviewScope::Active : ReviewScope::All;
    for (auto _ : state) {
        ReviewScopeData data = reviewScopeData(journal, index, scope);
        benchmark::DoNotOptimize(data);
    }
    state.SetLabel(scope == ReviewScope::Active ? "active account" : "all accounts");
}
BENCHMARK(BM_ReviewScopeDataFromIndex100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What moving to another month costs once the scope's data is there.
void BM_ReviewPeriodMonth100k(benchmark::State& state)
{
    const auto scope = state.range(0) == 0 ? ReviewScope::Active : ReviewScope::All;
    const ReviewScopeData data = reviewScopeData(journal100k(), scope);
    int offset = 0;
    std::size_t trades = 0;
    for (auto _ : state) {
        const ReviewPeriod period = reviewPeriod(PeriodKind::Month, offset, kNow);
        PeriodSummary summary = periodSummary(data, period);
        trades = summary.trades.size();
        benchmark::DoNotOptimize(summary);
        offset = offset == -11 ? 0 : offset - 1;
    }
    state.counters["trades"] = static_cast<double>(trades);
    state.SetLabel(scope == ReviewScope::Active ? "active account" : "all accounts");
}
BENCHMARK(BM_ReviewPeriodMonth100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Report100k(benchmark::State& state)
{
    const Journal& journal = journal100k();
    ReportRequest request;
    request.kind = static_cast<ReportKind>(state.range(0));
    request.period = PeriodKind::Month;
    std::size_t bytes = 0;
    for (auto _ : state) {
        ReportFile file = buildReport(journal, request, kNow);
        bytes = file.html.size();
        benchmark::DoNotOptimize(file);
    }
    state.counters["KB"] = static_cast<double>(bytes) / 1e3;
}
// 0: period review (a month), 1: account report, 2: prop summary.
BENCHMARK(BM_Report100k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ChartsData100k(benchmark::State& state)
{
    const auto closed = scopedClosedTrades(journal100k(), ReviewScope::All);
    for (auto _ : state) {
        ChartsData data = chartsData(closed);
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_ChartsData100k)->Unit(benchmark::kMillisecond);

void BM_Breakdown100k(benchmark::State& state)
{
    const auto closed = scopedClosedTrades(journal100k(), ReviewScope::All);
    const auto dimension = static_cast<BreakdownDimension>(state.range(0));
    for (auto _ : state) {
        auto rows = performanceBreakdown(closed, dimension);
        benchmark::DoNotOptimize(rows);
    }
    state.SetLabel(std::string(dimensionKey(dimension)));
}
BENCHMARK(BM_Breakdown100k)
    ->Arg(static_cast<int>(BreakdownDimension::Setup))
    ->Arg(static_cast<int>(BreakdownDimension::Month))
    ->Unit(benchmark::kMillisecond);

} // namespace
