/*
 * Gives the store tests predictable journals, file access that fails on demand, captured log lines
 * and a harness that runs the store in a scratch folder on a manual clock. A test prepares files
 * and faults, calls start(), saves journals and calls settle() before it looks at what was
 * written. The harness keeps one FaultyFileAccess across restarts, so faults and call counts carry
 * over from run to run. Its helpers that look at the disk go around that object and are not
 * affected by faults.
 */
#pragma once
// Journals, a fault-injecting access object and a ready store for the store tests.

#include "model/journal_ops.h"
#include "model/json_codec.h"
#include "store/diagnostic_log.h"
#include "store/file_access.h"
#include "store/journal_store.h"
#include "store/local_store.h"
#include "store/manual_timing.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace qm::test {

inline const Instant kStart = *parseIso("2026-03-02T09:00:00.000Z");

// The number decides the fields: 11 gives trade_11 in NQ, entry 18011, stop 18001, position input
// 1 + 11 % 3 = 3, opened at 09:11 UTC.
inline TradePtr makeTrade(int number, const std::string& accountId, std::string notes = "")
{
    Trade t;
    t.id = "trade_" + std::to_string(number);
    t.accountId = accountId;
    t.symbol = number % 2 ? "NQ" : "ES";
    t.entryPrice = 18000 + number;
    t.stopLoss = 17990 + number;
    t.positionInput = 1 + number % 3;
    t.openedAt = toIso(kStart + std::chrono::minutes(number));
    t.createdAt = t.openedAt;
    t.updatedAt = t.openedAt;
    t.notes = std::move(notes);
    return std::make_shared<const Trade>(std::move(t));
}

// A normalised journal with `count` trades, the newest (highest number) first.
inline Journal journalWithTrades(int count, Instant now = kStart)
{
    // Normalising comes first because the trades take the active account of the normalised
    // journal. `now` does not reach the trades, whose times count from kStart.
    Journal journal = normaliseJournal(freshJournal(now), now).journal;
    for (int i = 1; i <= count; ++i) {
        journal.trades.insert(journal.trades.begin(), makeTrade(i, journal.activeAccountId));
    }
    return journal;
}

// The argument stays unchanged, so a test can add different trades to the same starting journal.
inline Journal withTradeAdded(const Journal& journal, int number)
{
    Journal next = journal;
    next.trades.insert(next.trades.begin(), makeTrade(number, journal.activeAccountId));
    return next;
}

// A journal as the store is handed it: shared, the copy made here in the test.
inline std::shared_ptr<const Journal> shared(Journal journal)
{
    return std::make_shared<const Journal>(std::move(journal));
}

inline std::string compact(const Journal& journal)
{
    return encodeJournal(journal, JsonStyle::Compact);
}

// The real access object, with failures injected on chosen operations and paths.
class FaultyFileAccess final : public FileAccess
{
public:
    explicit FaultyFileAccess(std::filesystem::path folder) : real_(std::move(folder)) {}

    // Operation names are the method names; `times` < 0 fails every time.
    void fail(std::string op, std::string path, std::string error, int times = -1)
    {
        std::lock_guard lock(mutex_);
        // Faults are tried in the order added, and the path must equal the one passed to the
        // operation exactly; for a rename that is the source path.
        faults_.push_back({std::move(op), std::move(path), std::move(error), times});
    }
    void clearFaults()
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
    }
    // Attempts that failed by injection count too, and a call never made gives 0.
    int calls(const std::string& op, const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return calls_[op + " " + path];
    }

    std::string folderPath() const override { return real_.folderPath(); }
    Expected<bool> exists(std::string_view p) override
    {
        return guard("exists", p, [&] { return real_.exists(p); });
    }
    Expected<std::string> readTextFile(std::string_view p) override
    {
        return guard("readTextFile", p, [&] { return real_.readTextFile(p); });
    }
    Expected<Bytes> readFile(std::string_view p) override
    {
        return guard("readFile", p, [&] { return real_.readFile(p); });
    }
    Expected<void> writeTextFile(std::string_view p, std::string_view text) override
    {
        return guard("writeTextFile", p, [&] { return real_.writeTextFile(p, text); });
    }
    Expected<void> writeFile(std::string_view p, const Bytes& bytes) override
    {
        return guard("writeFile", p, [&] { return real_.writeFile(p, bytes); });
    }
    Expected<void> rename(std::string_view from, std::string_view to) override
    {
        return guard("rename", from, [&] { return real_.rename(from, to); });
    }
    Expected<void> makeFolder(std::string_view p, bool recursive) override
    {
        return guard("makeFolder", p, [&] { return real_.makeFolder(p, recursive); });
    }
    Expected<std::vector<std::string>> listFolder(std::string_view p) override
    {
        return guard("listFolder", p, [&] { return real_.listFolder(p); });
    }
    Expected<void> remove(std::string_view p) override
    {
        return guard("remove", p, [&] { return real_.remove(p); });
    }
    Expected<std::uint64_t> fileSize(std::string_view p) override
    {
        return guard("fileSize", p, [&] { return real_.fileSize(p); });
    }
    // These two and folderPath() bypass guard(), so they are neither counted nor open to faults.
    Expected<void> openFolder(std::string_view p) override { return real_.openFolder(p); }
    Expected<std::string> imageLocation(std::string_view p) override { return real_.imageLocation(p); }

private:
    struct Fault {
        std::string op, path, error;
        int times;
    };
    // Counts the call, then returns the first live fault that matches or else runs the real
    // operation. A faulted call never reaches the disk. With `times` = 2, the first two calls
    // fail, leaving 1 and then 0, and the third goes through; a spent fault stays in the list but
    // is skipped.
    template <class F> auto guard(const char* op, std::string_view path, F run) -> decltype(run())
    {
        {
            // The inner scope releases the lock before the real operation, so file work does not
            // hold up fail() or calls() on another thread.
            std::lock_guard lock(mutex_);
            ++calls_[std::string(op) + " " + std::string(path)];
            for (auto& fault : faults_) {
                if (fault.op == op && fault.path == path && fault.times != 0) {
                    if (fault.times > 0) {
                        --fault.times;
                    }
                    return Failure{fault.error};
                }
            }
        }
        return run();
    }

    LocalFileAccess real_;
    std::mutex mutex_;
    std::vector<Fault> faults_;
    std::map<std::string, int> calls_;
};

// Captures diagnostic log lines for the life of the object.
class LogCapture
{
public:
    LogCapture()
    {
        previous_ = setDiagnosticSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    // The sink refers to this object, so it is taken out while mutex_ and lines_ still exist.
    // Overlapping captures must end in reverse order, or the later one puts back a sink whose
    // object is gone.
    ~LogCapture() { setDiagnosticSink(std::move(previous_)); }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& start)
    {
        // lines() locks and returns a copy; holding the lock here as well would deadlock.
        for (const auto& line : lines()) {
            if (line.starts_with(start)) {
                return true;
            }
        }
        return false;
    }

private:
    DiagnosticSink previous_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A data folder and a local store in a scratch folder (reached through XDG_DATA_HOME, as the
// program would), a hand-driven clock, and stores that come and go like program runs.
class StoreHarness
{
public:
    // Members are built in declaration order, so scratch comes before the environment value and
    // folder path derived from it. Destruction runs backwards: both stores close before the folder
    // is removed.
    StoreHarness()
        : xdg_("XDG_DATA_HOME", scratch.path().string()), tz_("TZ", "UTC"), clock(kStart), scheduler(clock),
          files(std::make_shared<FaultyFileAccess>(scratch / "Quellmark"))
    {
        tzset();
    }
    ~StoreHarness() { tzset(); }

    std::filesystem::path dataFolder() const { return scratch / "Quellmark"; }
    std::filesystem::path localFile() const
    {
        return scratch / "com.quellmark.desktop" / "local-store.sqlite3";
    }

    // Opens on first use with localOptions as they stand then, so set those beforehand. start()
    // and stop() close this connection, which makes references kept from earlier invalid.
    LocalStore& local()
    {
        if (!local_) {
            auto opened = LocalStore::openDefault(localOptions);
            EXPECT_TRUE(opened.ok()) << opened.error();
            local_ = std::move(*opened);
        }
        return *local_;
    }

    // A new program run: a new store (and a new local store connection).
    JournalStore& start(bool withFiles = true)
    {
        // The journal store goes first because it was given the local store and could still use it
        // while closing.
        store_.reset();
        local_.reset();
        FileAccessSource source;
        if (withFiles) {
            source = [this] {
                return Expected<std::shared_ptr<FileAccess>>(std::shared_ptr<FileAccess>(files));
            };
        } else {
            // Unlike a fault in `files`, this leaves the store with no access object at all.
            source = [] { return Expected<std::shared_ptr<FileAccess>>(Failure{"no shell"}); };
        }
        store_ = std::make_unique<JournalStore>(local(), clock, scheduler, source,
                                                [this](const StoreAlert& a) { alerts.push_back(a); });
        store_->initialise();
        return *store_;
    }
    JournalStore& store() { return *store_; }
    void stop()
    {
        store_.reset();
        local_.reset();
    }

    // Lets the debounce run out and waits for the file work it starts.
    void settle()
    {
        // Time moves first, since draining earlier would miss the writes that the timers are about
        // to start.
        scheduler.advance(std::chrono::milliseconds(1000));
        store_->drainFileWork();
    }

    // A missing file reads as empty text; fileExists() tells the two apart.
    std::string fileText(const std::string& relative) const { return readWholeFile(dataFolder() / relative); }
    bool fileExists(const std::string& relative) const
    {
        return std::filesystem::exists(dataFolder() / relative);
    }
    std::vector<std::string> backupNames(const std::string& prefix = "journal-backup-") const
    {
        std::vector<std::string> names;
        if (std::filesystem::exists(dataFolder() / "backups")) {
            for (const auto& e : std::filesystem::directory_iterator(dataFolder() / "backups")) {
                const auto name = e.path().filename().string();
                if (name.starts_with(prefix)) {
                    names.push_back(name);
                }
            }
        }
        // Directory order is unspecified, so sorting makes an index into the result repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder scratch;

private:
    ScopedEnv xdg_;
    ScopedEnv tz_;

public:
    ManualClock clock;
    ManualScheduler scheduler;
    std::shared_ptr<FaultyFileAccess> files;
    // Collected over all runs; start() does not clear them.
    std::vector<StoreAlert> alerts;
    LocalStoreOptions localOptions;

private:
    std::unique_ptr<LocalStore> local_;
    std::unique_ptr<JournalStore> store_;
};

} // namespace qm::test
