#pragma once
// Copies the local store's write-ahead log back into the database on a thread of its own.
//
// SQLite does this on the committing connection once the log passes a size, which puts a copy of
// the whole log and two flushes to disk into whichever commit crosses the line: after a restore of
// a long journal that is most of its time. Here the commit only asks; a second connection checkpoints
// on the worker while the application goes on. A checkpoint never blocks a commit, and a commit that
// lands meanwhile simply stays in the log for the next round.
//
// The same connection and thread run the store's other tidying up (see post()).

#include "store/serial_worker.h"

#include <atomic>
#include <filesystem>
#include <functional>

struct sqlite3;

namespace qm {

class WalCheckpointer
{
public:
    // Takes over the checkpoints of `db`, the store's own connection to `file`, asking for one
    // when a commit leaves `afterFrames` or more frames in the log.
    WalCheckpointer(sqlite3* db, std::filesystem::path file, int afterFrames = kFramesBeforeCheckpoint);
    // Finishes a checkpoint under way and closes its connection; the owner closes `db` after.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Runs `job` on the worker with the worker's own connection, after the work posted before it,
    // and again, after the work posted meanwhile, for as long as it returns true (more to do). A job
    // still waiting when the checkpointer closes is dropped, and so is every job when that connection
    // cannot be opened.
    void post(std::function<bool(sqlite3*)> job);

    // Waits until the checkpoints and jobs asked for so far have run (tests and benchmarks).
    void drain();
    // Checkpoints run on the worker so far (tests).
    int checkpointsRun() const { return runs_.load(); }

    // Log frames from which a commit asks for a checkpoint: SQLite's own default.
    static constexpr int kFramesBeforeCheckpoint = 1000;
    // How long a job waits for the application to finish a write.
    static constexpr int kBusyTimeoutMs = 5000;

private:
    static int onCommit(void* self, sqlite3* db, const char* schema, int frames);
    void checkpoint();
    bool openOwn();

    sqlite3* db_;
    std::filesystem::path file_;
    int afterFrames_;
    sqlite3* own_ = nullptr;             // opened on the worker at the first checkpoint or job
    std::atomic<bool> ownFailed_{false}; // then the committing connection checkpoints itself, as SQLite would
    std::atomic<bool> queued_{false};
    std::atomic<bool> closing_{false};
    std::atomic<int> runs_{0};
    SerialWorker worker_; // last: stopped before the members it uses
};

} // namespace qm
