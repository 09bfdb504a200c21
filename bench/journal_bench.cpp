// Loading and saving whole journals of 1k, 10k and 100k generated trades.
#include "journal_generator.h"

#include "model/json_codec.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace qm;

// Holds one journal per size for the whole process. The encode benchmarks share it, so text kept
// with a trade by one of them can still be there for the next.
const Journal& generated(std::size_t trades)
{
    static std::map<std::size_t, Journal> cache;
    auto it = cache.find(trades);
    if (it == cache.end()) {
        bench::GeneratorOptions options;
        options.trades = trades;
        it = cache.emplace(trades, bench::generateJournal(options)).first;
    }
    return it->second;
}

// Encodes the shared journal once per size, so the load and cold-encode benchmarks read identical
// text and never time its making.
const std::string& indentedText(std::size_t trades)
{
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(trades);
    if (it == cache.end()) {
        it = cache.emplace(trades, encodeJournal(generated(trades), JsonStyle::Indented)).first;
    }
    return it->second;
}

// Parse + decode + validate + normalise of the indented file text.
void BM_LoadJournal(benchmark::State& state)
{
    const std::string& text = indentedText(static_cast<std::size_t>(state.range(0)));
    const Instant now = systemNow();
    for (auto _ : state) {
        DecodedJournal d = decodeJournal(text, now);
        // The decoded journal is destroyed at the end of each pass with the clock running, so the
        // load figure includes freeing it.
        benchmark::DoNotOptimize(d.journal);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
// The fixed count of three stops the library from searching for an iteration count of its own.
BENCHMARK(BM_LoadJournal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Encoding of a freshly loaded journal: nothing cached yet.
void BM_EncodeCompactCold(benchmark::State& state)
{
    const std::string& text = indentedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Every pass needs a newly decoded journal, because the first encode would leave trade
        // text behind for the second. Decoding happens with the clock stopped.
        state.PauseTiming();
        DecodedJournal d = decodeJournal(text, systemNow());
        state.ResumeTiming();
        std::string out = encodeJournal(*d.journal, JsonStyle::Compact);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        // Frees the journal while the clock is stopped. Left to the end of the scope, its
        // destruction would be counted as encoding time.
        d = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EncodeCompactCold)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Encoding of a journal whose unchanged trades were written before (the steady state of an
// open journal: every commit shares all but the changed trade).
void BM_EncodeCompact(benchmark::State& state)
{
    const Journal& journal = generated(static_cast<std::size_t>(state.range(0)));
    // Besides giving the size, this untimed encode writes every trade once, which brings about the
    // steady state that the loop measures.
    std::size_t bytes = encodeJournal(journal, JsonStyle::Compact).size();
    for (auto _ : state) {
        std::string out = encodeJournal(journal, JsonStyle::Compact);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeCompact)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The compact text of every trade, encoded afresh: the encoder alone, as a restore uses it.
void BM_EncodeTradesCompact(benchmark::State& state)
{
    const Journal& journal = generated(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    // Adds up the trade texts alone, without the rest of the journal, so the throughput refers to
    // exactly what the loop encodes.
    for (const TradePtr& t : journal.trades) {
        bytes += encodeTrade(*t).size();
    }
    for (auto _ : state) {
        for (const TradePtr& t : journal.trades) {
            std::string text = encodeTrade(*t);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_EncodeTradesCompact)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EncodeIndented(benchmark::State& state)
{
    const Journal& journal = generated(static_cast<std::size_t>(state.range(0)));
    // One untimed encode supplies the byte count, which holds for every pass because the journal
    // does not change.
    std::size_t bytes = encodeJournal(journal, JsonStyle::Indented).size();
    for (auto _ : state) {
        std::string out = encodeJournal(journal, JsonStyle::Indented);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeIndented)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
