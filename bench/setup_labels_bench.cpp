// The Setup & Tag Manager's rename and merge over generated journals: the relabelling itself (a new
// journal value with every changed trade a new record), and the same followed by the commit's save
// (active-account sync and mirror write; the file write follows 800 ms later on the worker).
#include "journal_generator.h"

#include "engine/setup_labels.h"
#include "model/journal_ops.h"
#include "store/journal_store.h"
#include "store/manual_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include <stdlib.h>
#include <unistd.h>

namespace {

using namespace qm;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

// The most used setup of the journal and the next one: rename takes the first to a new name,
// merge takes it into the second.
std::pair<std::string, std::string> busiestSetups(const Journal& journal)
{
    const auto counts = labelCounts(journal, LabelKind::Setup);
    return {counts.at(0).name, counts.at(1).name};
}

void report(benchmark::State& state, std::vector<double>& ms, std::size_t changed)
{
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
    }
    state.counters["trades_changed"] = static_cast<double>(changed);
}

// Renames back and forth so that every iteration changes the same trades.
void relabelOnly(benchmark::State& state, bool merge)
{
    Journal current = generated(static_cast<std::size_t>(state.range(0)));
    auto [from, into] = busiestSetups(current);
    std::string to = merge ? into : "Renamed Setup";
    std::vector<double> ms;
    std::size_t changed = 0;
    Instant now = *parseIso("2026-12-15T10:00:00.000Z");
    for (auto _ : state) {
        const auto start = Clock::now();
        RelabelResult r = relabel(current, LabelKind::Setup, from, to, now);
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        ms.push_back(std::chrono::duration<double, std::milli>(took).count());
        changed = r.tradesChanged;
        state.PauseTiming();
        if (!merge) {
            current = std::move(r.journal);
            std::swap(from, to);
        }
        now += std::chrono::seconds(1);
        state.ResumeTiming();
    }
    report(state, ms, changed);
}

void BM_RenameSetup(benchmark::State& state)
{
    relabelOnly(state, false);
}
void BM_MergeSetup(benchmark::State& state)
{
    relabelOnly(state, true);
}

// Rename, then the commit's save through a real store in a temporary data folder.
void BM_RenameSetupAndSave(benchmark::State& state)
{
    std::string pattern = (fs::temp_directory_path() / "quellmark-bench-XXXXXX").string();
    const fs::path folder(::mkdtemp(pattern.data()));
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    ManualClock clock(systemNow());
    ManualScheduler scheduler(clock);
    {
        auto local = LocalStore::openDefault().value();
        JournalStore store(*local, clock, scheduler, [] { return obtainDataFolderAccess(); });
        store.initialise();
        auto current = std::make_shared<const Journal>(
            syncActiveAccount(generated(static_cast<std::size_t>(state.range(0))), clock.now()));
        store.saveJournal(current);
        scheduler.runAll();
        store.drainFileWork();
        auto [from, to] = busiestSetups(*current);
        to = "Renamed Setup";
        std::vector<double> ms;
        std::size_t changed = 0;
        for (auto _ : state) {
            clock.advance(std::chrono::seconds(1));
            const auto start = Clock::now();
            RelabelResult r = relabel(*current, LabelKind::Setup, from, to, clock.now());
            auto next = std::make_shared<const Journal>(syncActiveAccount(std::move(r.journal), clock.now()));
            const bool saved = store.saveJournal(next);
            const auto took = Clock::now() - start;
            state.SetIterationTime(std::chrono::duration<double>(took).count());
            ms.push_back(std::chrono::duration<double, std::milli>(took).count());
            changed = r.tradesChanged;
            if (!saved) {
                state.SkipWithError("save failed");
                break;
            }
            current = std::move(next);
            std::swap(from, to);
            store.drainFileWork();
            local->checkpoints().drain();
        }
        report(state, ms, changed);
    }
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(BM_RenameSetup)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeSetup)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameSetupAndSave)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
