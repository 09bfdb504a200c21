// Writing the trades CSV and the full backup of a large journal.
#include "journal_generator.h"
#include "store/backup_export.h"
#include "store/csv_export.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// One journal per size, generated on first use and shared by both benchmarks. Map entries stay in
// place, so the reference remains valid when another size is added.
const qm::Journal& journalOf(std::size_t trades)
{
    static std::map<std::size_t, qm::Journal> journals;
    auto found = journals.find(trades);
    if (found == journals.end()) {
        qm::bench::GeneratorOptions options;
        options.trades = trades;
        found = journals.emplace(trades, qm::bench::generateJournal(options)).first;
    }
    return found->second;
}

void BM_TradesCsv(benchmark::State& state)
{
    const qm::Journal& journal = journalOf(static_cast<std::size_t>(state.range(0)));
    // Declared outside the loop so that the last pass's size survives for the counters. Every pass
    // writes the same journal, so one size stands for them all.
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = qm::tradesCsv(journal.trades, journal.accounts);
        bytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // Total bytes over all passes, from which the library derives bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TradesCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Without images: the journal's own text dominates.
void BM_FullBackup(benchmark::State& state)
{
    const qm::Journal& journal = journalOf(static_cast<std::size_t>(state.range(0)));
    // The export time is fixed, so it does not vary between runs. The result is dereferenced
    // unchecked, so the literal must stay parseable.
    const qm::BackupExportInput input{"1.11.2", std::nullopt, {}, *qm::parseIso("2026-12-15T08:00:00.000Z")};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const qm::FullBackup backup = qm::buildFullBackup(journal, input, nullptr);
        bytes = backup.text.size();
        benchmark::DoNotOptimize(backup.text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FullBackup)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
