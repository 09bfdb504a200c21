// The application's commit path (commitJournal: active-account sync, mirror write, meta write) on
// generated journals, when one trade is added, one is edited and every trade changes (a restore),
// beside a plain write + flush of the same number of bytes; and the debounced file write.
#include "journal_generator.h"

#include "model/journal_ops.h"
#include "model/json_codec.h"
#include "store/envelope.h"
#include "store/journal_store.h"
#include "store/manual_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include <fcntl.h>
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

// A data folder and local store of their own, with a clock that only moves when asked.
struct StoreBench {
    explicit StoreBench(const Journal& journal)
        : folder([] {
              std::string pattern = (fs::temp_directory_path() / "quellmark-bench-XXXXXX").string();
              return fs::path(::mkdtemp(pattern.data()));
          }()),
          clock(systemNow()), scheduler(clock)
    {
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        local = LocalStore::openDefault().value();
        store =
            std::make_unique<JournalStore>(*local, clock, scheduler, [] { return obtainDataFolderAccess(); });
        store->initialise();
        current = commit(journal);
        scheduler.runAll();
        store->drainFileWork();
    }
    ~StoreBench()
    {
        store.reset();
        local.reset();
        fs::remove_all(folder);
    }
    // The application root's commit with the store, the same function it calls: the
    // active-account sync, then the save, which writes the mirror and the meta key and schedules
    // the file write.
    std::shared_ptr<const Journal> commit(Journal next)
    {
        return commitJournal(*store, std::move(next), clock.now());
    }
    Journal editable() const { return *current; }
    // The current journal with one new trade first, or with every trade a changed new record (as
    // after a restore).
    Journal withTradeAdded(const std::string& idPrefix, int serial) const;
    Journal withEveryTradeChanged(int serial) const;

    fs::path folder;
    ManualClock clock;
    ManualScheduler scheduler;
    std::unique_ptr<LocalStore> local;
    std::unique_ptr<JournalStore> store;
    std::shared_ptr<const Journal> current;
};

TradePtr changedCopy(const Trade& trade, const std::string& id, int serial)
{
    Trade copy = trade;
    copy.id = id;
    copy.notes += " #" + std::to_string(serial);
    return std::make_shared<const Trade>(std::move(copy));
}

Journal StoreBench::withTradeAdded(const std::string& idPrefix, int serial) const
{
    Journal next = editable();
    next.trades.insert(next.trades.begin(),
                       changedCopy(*next.trades.back(), idPrefix + std::to_string(serial), serial));
    return next;
}

Journal StoreBench::withEveryTradeChanged(int serial) const
{
    Journal next = editable();
    for (auto& trade : next.trades) {
        trade = changedCopy(*trade, trade->id, serial);
    }
    return next;
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Iteration times, for the median the goals are stated in (the mean follows outliers of a busy
// machine).
struct Samples {
    std::vector<double> ms;
    void add(Clock::duration d) { ms.push_back(milliseconds(d)); }
    void report(benchmark::State& state)
    {
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) {
            state.counters["median_ms"] = ms[ms.size() / 2];
            state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
        }
    }
};

void BM_CommitAddOneTrade(benchmark::State& state)
{
    StoreBench b(generated(static_cast<std::size_t>(state.range(0))));
    int serial = 0;
    Samples samples;
    for (auto _ : state) {
        Journal next = b.withTradeAdded("trade_added_", ++serial);
        const auto start = Clock::now();
        auto committed = b.commit(std::move(next));
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        samples.add(took);
        b.current = std::move(committed); // the root's replace, after the commit returned
        b.store->drainFileWork();         // the worker releases the journal the save replaced
    }
    samples.report(state);
}

void BM_CommitEditOneTrade(benchmark::State& state)
{
    StoreBench b(generated(static_cast<std::size_t>(state.range(0))));
    int serial = 0;
    Samples samples;
    for (auto _ : state) {
        Journal next = b.editable();
        const std::size_t at = (static_cast<std::size_t>(serial) * 7919) % next.trades.size();
        ++serial;
        next.trades[at] = changedCopy(*next.trades[at], next.trades[at]->id, serial);
        const auto start = Clock::now();
        auto committed = b.commit(std::move(next));
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        samples.add(took);
        b.current = std::move(committed); // the root's replace, after the commit returned
        b.store->drainFileWork();         // the worker releases the journal the save replaced
    }
    samples.report(state);
}

// Every trade is a new record (as after a restore): all of them are encoded and written.
void BM_CommitRestoreEveryTrade(benchmark::State& state)
{
    StoreBench b(generated(static_cast<std::size_t>(state.range(0))));
    int serial = 0;
    Samples samples;
    std::uint64_t bytes = 0;
    double checkpointMs = 0;
    for (auto _ : state) {
        Journal next = b.withEveryTradeChanged(++serial);
        const auto start = Clock::now();
        auto committed = b.commit(std::move(next));
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        samples.add(took);
        b.current = std::move(committed); // the root's replace, after the commit returned
        b.store->drainFileWork();         // the worker releases the journal the save replaced
        // The log's checkpoint runs on its own thread while the application goes on; waited for
        // here so that it does not overlap the next commit.
        const auto checkpointStart = Clock::now();
        b.local->checkpoints().drain();
        checkpointMs += milliseconds(Clock::now() - checkpointStart);
        bytes = **b.local->mirrorSize();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["checkpoint_wait_ms"] = checkpointMs / static_cast<double>(state.iterations());
    samples.report(state);
}

// What the application's commits see while the store tidies up after a restore (the log's checkpoint
// and the clearing of the table the restore left behind, both on the background connection): one
// trade added every 20 ms for two seconds after the restore returned. Reports the slowest add.
void BM_CommitAddsAfterRestore(benchmark::State& state)
{
    StoreBench b(generated(static_cast<std::size_t>(state.range(0))));
    int serial = 0;
    Samples samples;
    double slowest = 0;
    for (auto _ : state) {
        b.current = b.commit(b.withEveryTradeChanged(++serial));
        const auto restoredAt = Clock::now();
        Clock::duration total{};
        while (Clock::now() - restoredAt < std::chrono::seconds(2)) {
            Journal next = b.withTradeAdded("trade_after_", ++serial);
            const auto start = Clock::now();
            auto committed = b.commit(std::move(next));
            const auto took = Clock::now() - start;
            total += took;
            samples.add(took);
            slowest = std::max(slowest, milliseconds(took));
            b.current = std::move(committed);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        state.SetIterationTime(std::chrono::duration<double>(total).count());
        b.store->drainFileWork();
        b.local->checkpoints().drain();
    }
    state.counters["slowest_ms"] = slowest;
    samples.report(state);
}

// The file write that follows 800 ms after a commit, timed from the timer to the end of the
// worker's job: envelope, journal.tmp.json written and flushed, renamed, folder flushed.
void debouncedFileWrite(benchmark::State& state, bool afterRestore)
{
    StoreBench b(generated(static_cast<std::size_t>(state.range(0))));
    int serial = 0;
    Samples samples;
    double callerMs = 0;
    for (auto _ : state) {
        Journal next =
            afterRestore ? b.withEveryTradeChanged(++serial) : b.withTradeAdded("trade_w_", ++serial);
        b.current = b.commit(std::move(next));
        // The background checkpoint (and after a restore the clearing of the old rows and the
        // release of the replaced journal) mostly run in the quiet period before the write; waited
        // for here so that each is timed on its own.
        b.local->checkpoints().drain();
        b.store->drainFileWork();
        const auto start = Clock::now();
        b.scheduler.advance(std::chrono::milliseconds(800)); // hands the write to the worker
        callerMs += milliseconds(Clock::now() - start);
        b.store->drainFileWork();
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        samples.add(took);
    }
    state.counters["caller_ms"] = callerMs / static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(fs::file_size(b.folder / "Quellmark" / "journal.json")) / 1e6;
    samples.report(state);
}

void BM_DebouncedFileWrite(benchmark::State& state)
{
    debouncedFileWrite(state, false);
}

// The same after a restore: every record is new, and its text is encoded for the file.
void BM_DebouncedFileWriteAfterRestore(benchmark::State& state)
{
    debouncedFileWrite(state, true);
}

// The yardstick: writing and flushing the same number of bytes to a plain file.
void plainWrite(benchmark::State& state, std::size_t size)
{
    const fs::path file = fs::temp_directory_path() / ("quellmark-bench-plain-" + std::to_string(::getpid()));
    const std::string bytes(size, 'x');
    Samples samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        samples.add(took);
    }
    fs::remove(file);
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    samples.report(state);
}

void BM_PlainWriteOfMirrorBytes(benchmark::State& state)
{
    plainWrite(state,
               encodeJournal(generated(static_cast<std::size_t>(state.range(0))), JsonStyle::Compact).size());
}

void BM_PlainWriteOfFileBytes(benchmark::State& state)
{
    const Journal& journal = generated(static_cast<std::size_t>(state.range(0)));
    plainWrite(state,
               buildEnvelope({"1.11.2", "2026-01-01T00:00:00.000Z", "2026-01-01T00:00:00.000Z"}, journal, {})
                   .size());
}

void BM_PlainWriteOfOneTrade(benchmark::State& state)
{
    plainWrite(state, compactTradeJson(*generated(1000).trades.front()).size());
}

BENCHMARK(BM_CommitAddOneTrade)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_CommitEditOneTrade)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_PlainWriteOfOneTrade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CommitRestoreEveryTrade)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CommitAddsAfterRestore)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_PlainWriteOfMirrorBytes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DebouncedFileWrite)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_DebouncedFileWriteAfterRestore)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlainWriteOfFileBytes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
