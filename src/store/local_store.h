#pragma once
// The local key-value store: string values under string keys in a SQLite database (write-ahead
// log) in the per-user local application data folder. It holds the interface preferences, the
// journal meta key and the local mirror.
//
// The mirror (key "quellmark.desktop.v3") is kept by record: one row per trade plus one row for
// the rest of the document, so that a commit writes only the trades that changed. Reading it
// gives back exactly the journal's compact JSON text. A commit that changes every trade (a restore)
// writes the rows into a second, empty table and switches to it; the old rows are cleared by the
// background connection afterwards, a few at a time, so that no commit waits long for them.

#include "model/records.h"
#include "store/expected.h"
#include "store/mirror_rows.h"
#include "store/wal_checkpointer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace qm {

struct LocalStoreOptions {
    // Largest database size in pages; a write beyond it fails as "full". Unset: no limit of ours.
    std::optional<std::int64_t> maxPageCount;
    // How long a write waits for another connection (another running copy of the program).
    int busyTimeoutMs = 5000;
    // Flush the log to the disk at every commit (survives a power loss, not only a crash of the
    // program, at the price of a disk flush per commit). Off: the log is flushed at checkpoints,
    // and journal.json, written and flushed 800 ms after the last save, is the durable copy.
    bool flushEveryCommit = false;
    // Log frames (pages) from which a commit asks the background checkpoint to run.
    int checkpointAfterFrames = WalCheckpointer::kFramesBeforeCheckpoint;
    // Trades from which a commit that rewrites every trade fills the other, empty trade table
    // instead of clearing the one in use first; below it, clearing costs less than growing the file.
    std::size_t switchTablesFrom = 2000;
};

struct LocalWrite {
    bool ok = true;
    bool full = false; // the store refused for lack of space
    std::string error;
    std::size_t tradesWritten = 0; // trade rows the commit wrote (all of them after a restore)
};

struct CompactFrame;
class RowTexts;

class LocalStore
{
public:
    // Opens (creating when needed) the database file; its folder is created too.
    static Expected<std::unique_ptr<LocalStore>> open(const std::filesystem::path& file,
                                                      LocalStoreOptions options = {});
    // The database in the local application data folder ("com.quellmark.desktop").
    static Expected<std::unique_ptr<LocalStore>> openDefault(LocalStoreOptions options = {});

    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    Expected<std::optional<std::string>> get(std::string_view key);
    LocalWrite set(std::string_view key, std::string_view value);
    LocalWrite remove(std::string_view key);

    // The mirror's text, or nothing when there is no mirror.
    Expected<std::optional<std::string>> readMirror();
    // Whether there is a mirror (a text that is not empty), without reading it.
    Expected<bool> hasMirror();
    // The mirror read row by row, without putting its text together: the document around its trades
    // and the rows' keys and lengths, each trade row's text handed to `row` in order (valid during
    // the call), after the document's head to `head` when given. Nothing when there is no mirror.
    struct RowRead {
        std::string head;
        std::string tail;
        std::vector<std::int64_t> keys;
        std::vector<std::uint64_t> bytes;
    };
    Expected<std::optional<RowRead>> readMirrorRows(const std::function<void(std::string_view)>& row,
                                                    const std::function<void(std::string_view)>& head = {});
    // Takes `trades`, decoded in order from the rows of `read`, as the records those rows hold, so that
    // the next commit compares records instead of encoding each trade again to compare texts. Does
    // nothing once the store knows its rows by another read or a commit.
    void adoptMirrorRows(RowRead&& read, const std::vector<TradePtr>& trades);
    // The size of that text in bytes, without reading it.
    Expected<std::optional<std::uint64_t>> mirrorSize();
    // Replaces the mirror with the journal, in one transaction.
    LocalWrite writeMirror(const Journal& journal);

    // The checkpoints of the write-ahead log, which run on a thread of their own.
    WalCheckpointer& checkpoints() { return *checkpointer_; }

private:
    LocalStore(sqlite3* db, const std::filesystem::path& file, const LocalStoreOptions& options);
    LocalWrite fail(int code);
    // How a commit treats the stored trade rows.
    enum class Rewrite {
        No,             // the plan's deletes and writes, in the table in use
        IntoEmptyTable, // every row, into the other table, which then becomes the one in use
        InPlace,        // every row, into the table in use, cleared first
    };
    // Writes the plan's rows with `texts`, noting the length of each in `sizes`.
    LocalWrite commitRows(const std::vector<TradePtr>& trades, const CompactFrame& frame, const MirrorRowPlan& plan,
                          Rewrite rewrite, RowTexts& texts, std::vector<std::uint64_t>& sizes);
    // Which trade table is in use; whether a table holds any row. SQLITE_DONE or an error code.
    int readSide(int& side);
    int hasRows(int side, bool& rows);
    // Asks the background connection to empty the table not in use.
    void clearRetiredTable();

    sqlite3* db_;
    std::filesystem::path file_;
    struct Statements;
    std::unique_ptr<Statements> sql_;
    // What the database holds, as of the last commit or read of the mirror.
    std::vector<MirrorRowState> rows_;
    std::optional<std::string> head_;
    std::optional<std::string> tail_;
    bool rowsKnown_ = false;
    std::size_t switchTablesFrom_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

} // namespace qm
