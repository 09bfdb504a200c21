#include "store/local_store.h"

#include "model/json_codec.h"
#include "store/data_folder.h"
#include "store/row_texts.h"
#include "store/sqlite_db.h"
#include "store/store_keys.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mirror_document(key TEXT PRIMARY KEY NOT NULL, head BLOB NOT NULL, tail BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS mirror_trade(position INTEGER PRIMARY KEY, id TEXT NOT NULL, json BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS mirror_trade_alt(position INTEGER PRIMARY KEY, id TEXT NOT NULL, json BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS mirror_side(id INTEGER PRIMARY KEY CHECK (id = 0), side INTEGER NOT NULL CHECK (side IN (0, 1)));
)sql";

// The layout of the tables below, kept in the database's user version.
constexpr std::int64_t kLayoutVersion = 1;

// The mirror's trades live in one of two tables; `mirror_side` names it (no row: the first). A
// change that rewrites every trade (a restore) fills the other, empty table and switches to it in the
// same transaction, so that the old rows need not be cleared while the application waits: SQLite
// reads every page of a table it clears. The table left behind is emptied afterwards, on the
// background connection.
constexpr std::string_view kTradeTables[2] = {"mirror_trade", "mirror_trade_alt"};

std::string onTable(std::string_view sql, int side)
{
    std::string text(sql);
    text.replace(text.find("@"), 1, kTradeTables[side]);
    return text;
}

int execute(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// The page cache.
constexpr std::uint64_t kCacheKiB = 32 * 1024;

// Records written from which their texts are encoded on a thread of their own and not kept.
constexpr std::size_t kEncodeAheadFrom = 2000;

// The background clearing of a table left behind: rows per transaction, and the pause between two,
// in which a waiting commit of the application gets its turn.
constexpr int kClearRowsPerRound = 250;
constexpr std::chrono::milliseconds kClearPause{4};

} // namespace

// The statements on one of the two trade tables.
struct TradeTable {
    TradeTable(sqlite3* db, int side)
        : read(db, onTable("SELECT position, json FROM @ ORDER BY position", side)),
          size(db, onTable("SELECT count(*), total(length(json)) FROM @", side)),
          any(db, onTable("SELECT 1 FROM @ LIMIT 1", side)),
          put(db, onTable("INSERT OR REPLACE INTO @(position, id, json) VALUES(?1, ?2, ?3)", side)),
          remove(db, onTable("DELETE FROM @ WHERE position = ?1", side)),
          clear(db, onTable("DELETE FROM @", side))
    {
    }
    sqlite::Statement read, size, any, put, remove, clear;
};

struct LocalStore::Statements {
    explicit Statements(sqlite3* db)
        : begin(db, "BEGIN IMMEDIATE"), beginRead(db, "BEGIN"), commit(db, "COMMIT"),
          rollback(db, "ROLLBACK"), get(db, "SELECT value FROM kv WHERE key = ?1"),
          set(db, "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                  "excluded.value"),
          remove(db, "DELETE FROM kv WHERE key = ?1"),
          readDocument(db, "SELECT head, tail FROM mirror_document WHERE key = ?1"),
          documentSize(db, "SELECT length(head) + length(tail) FROM mirror_document WHERE key = ?1"),
          putDocument(db, "INSERT INTO mirror_document(key, head, tail) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET head = excluded.head, tail = excluded.tail"),
          readSide(db, "SELECT side FROM mirror_side WHERE id = 0"),
          setSide(db, "INSERT INTO mirror_side(id, side) VALUES(0, ?1) ON CONFLICT(id) DO UPDATE SET side = "
                      "excluded.side"),
          tables{TradeTable(db, 0), TradeTable(db, 1)}
    {
    }
    int firstError() const
    {
        std::vector<const sqlite::Statement*> all = {&begin,        &beginRead,   &commit,   &rollback,
                                                     &get,          &set,         &remove,   &readDocument,
                                                     &documentSize, &putDocument, &readSide, &setSide};
        for (const auto& t : tables) {
            all.insert(all.end(), {&t.read, &t.size, &t.any, &t.put, &t.remove, &t.clear});
        }
        for (const auto* s : all) {
            if (s->prepareError() != SQLITE_OK) {
                return s->prepareError();
            }
        }
        return SQLITE_OK;
    }

    sqlite::Statement begin, beginRead, commit, rollback;
    sqlite::Statement get, set, remove;
    sqlite::Statement readDocument, documentSize, putDocument;
    sqlite::Statement readSide, setSide;
    TradeTable tables[2];
};

LocalStore::LocalStore(sqlite3* db, const fs::path& file, const LocalStoreOptions& options)
    : db_(db), file_(file), sql_(std::make_unique<Statements>(db)),
      switchTablesFrom_(options.switchTablesFrom),
      checkpointer_(std::make_unique<WalCheckpointer>(db, file, options.checkpointAfterFrames))
{
}

LocalStore::~LocalStore()
{
    checkpointer_.reset();
    sql_.reset();
    sqlite3_close_v2(db_);
}

Expected<std::unique_ptr<LocalStore>> LocalStore::open(const fs::path& file, LocalStoreOptions options)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        return Failure{"Could not create the local storage folder: " + ec.message()};
    }
    fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string error = "Could not open the local storage: " + sqlite::lastError(db);
        sqlite3_close_v2(db);
        return Failure{std::move(error)};
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits for another writer (the background connection, another running copy of the program)
    // in steps of a millisecond, so that a commit starts as soon as the other's write ends.
    sqlite3_busy_handler(
        db,
        [](void* timeoutMs, int tries) {
            if (tries >= static_cast<int>(reinterpret_cast<std::intptr_t>(timeoutMs))) {
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        },
        reinterpret_cast<void*>(static_cast<std::intptr_t>(options.busyTimeoutMs)));
    // With a write-ahead log, a commit that returned survives a crash of the program in either
    // mode, and the database stays consistent after a power loss. FULL also flushes the log at
    // every commit, so that the last commits survive a power loss too; that flush costs several
    // milliseconds on common disks, in the commit path.
    // Large pages suit rows of a few kilobytes each: a restore that rewrites every trade writes
    // about half as many bytes as with the default size (the size applies to a new database).
    std::string setup = "PRAGMA page_size=65536;";
    setup += options.flushEveryCommit ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                      : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
    setup += "PRAGMA cache_size=-" + std::to_string(kCacheKiB) + ";";
    if (options.maxPageCount) {
        setup += " PRAGMA max_page_count=" + std::to_string(*options.maxPageCount) + ";";
    }
    const auto refuse = [db](std::string error) {
        sqlite3_close_v2(db);
        return Failure{std::move(error)};
    };
    if (execute(db, setup) != SQLITE_OK) {
        return refuse("Could not prepare the local storage: " + sqlite::lastError(db));
    }
    // A layout this version does not know could be misread, and the mirror taken for less than it
    // holds: such a database is left alone.
    std::int64_t version = 0;
    {
        sqlite::Statement q(db, "PRAGMA user_version");
        if (q.step() != SQLITE_ROW) {
            return refuse("Could not prepare the local storage: " + sqlite::lastError(db));
        }
        version = q.columnInt(0);
    }
    if (version > kLayoutVersion) {
        return refuse("The local storage was written by a newer version of Quellmark (layout " +
                      std::to_string(version) + "; this version reads up to " +
                      std::to_string(kLayoutVersion) + ").");
    }
    const std::string schema =
        std::string(kSchema) + "PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";";
    if (execute(db, schema) != SQLITE_OK) {
        return refuse("Could not prepare the local storage: " + sqlite::lastError(db));
    }
    std::unique_ptr<LocalStore> store(new LocalStore(db, file, options));
    if (store->sql_->firstError() != SQLITE_OK) {
        return Failure{"Could not prepare the local storage: " + sqlite::lastError(db)};
    }
    // A table that an earlier run switched away from and did not get to clear.
    int side = 0;
    bool leftOver = false;
    if (store->readSide(side) == SQLITE_DONE && store->hasRows(1 - side, leftOver) == SQLITE_DONE &&
        leftOver) {
        store->clearRetiredTable();
    }
    return store;
}

Expected<std::unique_ptr<LocalStore>> LocalStore::openDefault(LocalStoreOptions options)
{
    auto folder = localStoreFolder();
    if (!folder) {
        return Failure{folder.error()};
    }
    return open(*folder / "local-store.sqlite3", options);
}

LocalWrite LocalStore::fail(int code)
{
    return LocalWrite{false, sqlite::isFull(code), sqlite::lastError(db_)};
}

int LocalStore::readSide(int& side)
{
    auto& q = sql_->readSide;
    const int rc = q.step();
    side = rc == SQLITE_ROW && q.columnInt(0) == 1 ? 1 : 0;
    q.reset();
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

int LocalStore::hasRows(int side, bool& rows)
{
    auto& q = sql_->tables[side].any;
    const int rc = q.step();
    rows = rc == SQLITE_ROW;
    q.reset();
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

void LocalStore::clearRetiredTable()
{
    // A few hundred rows per transaction, with a pause between them, so that a commit of the
    // application never waits long for the table to be cleared. Each round decides inside its own
    // write transaction which table is not in use, so that it can only ever clear that one, however
    // many switches happen meanwhile.
    checkpointer_->post([](sqlite3* db) {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false; // left for the next switch, which clears the table itself when it finds rows
        }
        int side = 0;
        {
            sqlite::Statement q(db, "SELECT side FROM mirror_side WHERE id = 0");
            side = q.step() == SQLITE_ROW && q.columnInt(0) == 1 ? 1 : 0;
        }
        const std::string retired(kTradeTables[1 - side]);
        // The first rows in key order, or all that are left.
        const std::string clear = "DELETE FROM " + retired +
                                  " WHERE position <= coalesce((SELECT position FROM " + retired +
                                  " ORDER BY position LIMIT 1 OFFSET " +
                                  std::to_string(kClearRowsPerRound - 1) + "), 9223372036854775807)";
        const bool cleared = sqlite3_exec(db, clear.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        const int removed = cleared ? sqlite3_changes(db) : 0;
        if (!cleared || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (!sqlite3_get_autocommit(db)) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return false;
        }
        if (removed < kClearRowsPerRound) {
            return false;
        }
        std::this_thread::sleep_for(kClearPause);
        return true;
    });
}

Expected<std::optional<std::string>> LocalStore::get(std::string_view key)
{
    auto& q = sql_->get;
    q.bindText(1, key);
    const int rc = q.step();
    std::optional<std::string> value;
    if (rc == SQLITE_ROW) {
        value = std::string(q.columnBytes(0));
    }
    std::string error = rc == SQLITE_ROW || rc == SQLITE_DONE ? "" : sqlite::lastError(db_);
    q.reset();
    if (!error.empty()) {
        return Failure{std::move(error)};
    }
    return value;
}

LocalWrite LocalStore::set(std::string_view key, std::string_view value)
{
    auto& q = sql_->set;
    q.bindText(1, key).bindText(2, value);
    const int rc = q.step();
    LocalWrite result = rc == SQLITE_DONE ? LocalWrite{} : fail(rc);
    q.reset();
    return result;
}

LocalWrite LocalStore::remove(std::string_view key)
{
    auto& q = sql_->remove;
    q.bindText(1, key);
    const int rc = q.step();
    LocalWrite result = rc == SQLITE_DONE ? LocalWrite{} : fail(rc);
    q.reset();
    return result;
}

Expected<std::optional<std::string>> LocalStore::readMirror()
{
    std::string text;
    std::vector<MirrorRowState> rows;
    auto read = readMirrorRows(
        [&](std::string_view json) {
            if (!rows.empty()) {
                text += ',';
            }
            text += json;
            rows.push_back({nullptr, 0, json.size(), mirrorTextHash(json)});
        },
        [&](std::string_view head) { text = head; });
    if (!read) {
        return Failure{read.error()};
    }
    if (!*read) {
        return std::optional<std::string>();
    }
    RowRead& parts = **read;
    text += parts.tail;
    if (!rowsKnown_) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].key = parts.keys[i];
        }
        rows_ = std::move(rows);
        head_ = std::move(parts.head);
        tail_ = std::move(parts.tail);
        rowsKnown_ = true;
    }
    return std::optional<std::string>(std::move(text));
}

Expected<bool> LocalStore::hasMirror()
{
    if (sql_->beginRead.step() != SQLITE_DONE) {
        sql_->beginRead.reset();
        return Failure{sqlite::lastError(db_)};
    }
    sql_->beginRead.reset();
    const auto finish = [this] {
        sql_->commit.step();
        sql_->commit.reset();
    };
    auto& doc = sql_->documentSize;
    doc.bindText(1, kMirrorKey);
    int rc = doc.step();
    const bool document = rc == SQLITE_ROW;
    const bool text = document && doc.columnInt(0) > 0;
    doc.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::string error = sqlite::lastError(db_);
        finish();
        return Failure{std::move(error)};
    }
    // A document with no text of its own still makes a text with any row.
    bool rows = false;
    int side = 0;
    if (document && !text) {
        if (rc = readSide(side); rc == SQLITE_DONE) {
            rc = hasRows(side, rows);
        }
        if (rc != SQLITE_DONE) {
            std::string error = sqlite::lastError(db_);
            finish();
            return Failure{std::move(error)};
        }
    }
    finish();
    return text || rows;
}

Expected<std::optional<LocalStore::RowRead>>
LocalStore::readMirrorRows(const std::function<void(std::string_view)>& row,
                           const std::function<void(std::string_view)>& head)
{
    // One read transaction, so that the document and its trades come from the same commit.
    if (sql_->beginRead.step() != SQLITE_DONE) {
        sql_->beginRead.reset();
        return Failure{sqlite::lastError(db_)};
    }
    sql_->beginRead.reset();
    const auto finish = [this] {
        sql_->commit.step();
        sql_->commit.reset();
    };

    int side = 0;
    if (const int sideRc = readSide(side); sideRc != SQLITE_DONE) {
        std::string error = sqlite::lastError(db_);
        finish();
        return Failure{std::move(error)};
    }
    auto& doc = sql_->readDocument;
    doc.bindText(1, kMirrorKey);
    int rc = doc.step();
    if (rc != SQLITE_ROW) {
        std::string error = rc == SQLITE_DONE ? "" : sqlite::lastError(db_);
        doc.reset();
        finish();
        if (!error.empty()) {
            return Failure{std::move(error)};
        }
        return std::optional<RowRead>();
    }
    RowRead read;
    read.head = std::string(doc.columnBytes(0));
    read.tail = std::string(doc.columnBytes(1));
    doc.reset();
    if (head) {
        head(read.head);
    }

    auto& trades = sql_->tables[side].read;
    while ((rc = trades.step()) == SQLITE_ROW) {
        const auto json = trades.columnBytes(1);
        read.keys.push_back(trades.columnInt(0));
        read.bytes.push_back(json.size());
        row(json);
    }
    trades.reset();
    finish();
    if (rc != SQLITE_DONE) {
        return Failure{sqlite::lastError(db_)};
    }
    return std::optional<RowRead>(std::move(read));
}

void LocalStore::adoptMirrorRows(RowRead&& read, const std::vector<TradePtr>& trades)
{
    if (rowsKnown_ || read.keys.size() != trades.size()) {
        return;
    }
    rows_.resize(trades.size());
    for (std::size_t i = 0; i < trades.size(); ++i) {
        rows_[i] = {trades[i], read.keys[i], read.bytes[i], 0};
    }
    head_ = std::move(read.head);
    tail_ = std::move(read.tail);
    rowsKnown_ = true;
}

Expected<std::optional<std::uint64_t>> LocalStore::mirrorSize()
{
    if (rowsKnown_ && head_) {
        std::uint64_t size = head_->size() + tail_->size();
        for (const auto& row : rows_) {
            size += row.bytes;
        }
        return std::optional<std::uint64_t>(size + (rows_.empty() ? 0 : rows_.size() - 1));
    }
    auto& doc = sql_->documentSize;
    doc.bindText(1, kMirrorKey);
    int rc = doc.step();
    if (rc == SQLITE_DONE) {
        doc.reset();
        return std::optional<std::uint64_t>();
    }
    if (rc != SQLITE_ROW) {
        doc.reset();
        return Failure{sqlite::lastError(db_)};
    }
    std::uint64_t size = static_cast<std::uint64_t>(doc.columnInt(0));
    doc.reset();
    int side = 0;
    if (rc = readSide(side); rc != SQLITE_DONE) {
        return Failure{sqlite::lastError(db_)};
    }
    auto& trades = sql_->tables[side].size;
    rc = trades.step();
    if (rc != SQLITE_ROW) {
        trades.reset();
        return Failure{sqlite::lastError(db_)};
    }
    const auto count = static_cast<std::uint64_t>(trades.columnInt(0));
    size += static_cast<std::uint64_t>(trades.columnInt(1)) + (count == 0 ? 0 : count - 1);
    trades.reset();
    return std::optional<std::uint64_t>(size);
}

LocalWrite LocalStore::commitRows(const std::vector<TradePtr>& trades, const CompactFrame& frame,
                                  const MirrorRowPlan& plan, Rewrite rewrite, RowTexts& texts,
                                  std::vector<std::uint64_t>& sizes)
{
    const auto abandon = [this](int code) {
        LocalWrite result = fail(code);
        // SQLite may have rolled back on its own (it does so for a full disk, for example).
        if (!sqlite3_get_autocommit(db_)) {
            sql_->rollback.step();
            sql_->rollback.reset();
        }
        return result;
    };
    const auto run = [](sqlite::Statement& s) {
        const int rc = s.step();
        s.reset();
        return rc;
    };

    if (int rc = run(sql_->begin); rc != SQLITE_DONE) {
        return fail(rc);
    }
    int side = 0;
    if (int rc = readSide(side); rc != SQLITE_DONE) {
        return abandon(rc);
    }
    int target = side;
    if (rewrite == Rewrite::IntoEmptyTable) {
        bool stored = false;
        if (int rc = hasRows(side, stored); rc != SQLITE_DONE) {
            return abandon(rc);
        }
        // With nothing stored yet the table in use is the empty one.
        if (stored) {
            target = 1 - side;
            bool leftOver = false;
            if (int rc = hasRows(target, leftOver); rc != SQLITE_DONE) {
                return abandon(rc);
            }
            // The table an earlier switch left behind has not been cleared yet.
            if (leftOver) {
                if (int rc = run(sql_->tables[target].clear); rc != SQLITE_DONE) {
                    return abandon(rc);
                }
            }
        }
    } else if (rewrite == Rewrite::InPlace) {
        if (int rc = run(sql_->tables[side].clear); rc != SQLITE_DONE) {
            return abandon(rc);
        }
    } else {
        for (const auto key : plan.deletes) {
            sql_->tables[side].remove.bind(1, key);
            if (int rc = run(sql_->tables[side].remove); rc != SQLITE_DONE) {
                return abandon(rc);
            }
        }
    }
    auto& put = sql_->tables[target].put;
    for (std::size_t w = 0; w < plan.writes.size(); ++w) {
        const std::size_t j = plan.writes[w];
        const std::string_view text = texts.next();
        sizes[w] = text.size();
        put.bind(1, plan.keyOf(j)).bindText(2, trades[j]->id).bindBlob(3, text);
        if (int rc = run(put); rc != SQLITE_DONE) {
            return abandon(rc);
        }
    }
    if (target != side) {
        sql_->setSide.bind(1, target);
        if (int rc = run(sql_->setSide); rc != SQLITE_DONE) {
            return abandon(rc);
        }
    }
    if (!rowsKnown_ || !head_ || *head_ != frame.head || *tail_ != frame.tail) {
        sql_->putDocument.bindText(1, kMirrorKey).bindBlob(2, frame.head).bindBlob(3, frame.tail);
        if (int rc = run(sql_->putDocument); rc != SQLITE_DONE) {
            return abandon(rc);
        }
    }
    if (int rc = run(sql_->commit); rc != SQLITE_DONE) {
        LocalWrite result = abandon(rc);
        // Whether a failed commit left anything behind is not known: the next commit rewrites all.
        rowsKnown_ = false;
        rows_.clear();
        return result;
    }
    if (target != side) {
        clearRetiredTable();
    }
    return LocalWrite{};
}

LocalWrite LocalStore::writeMirror(const Journal& journal)
{
    const CompactFrame frame = encodeJournalFrame(journal);
    static const std::vector<MirrorRowState> kNothing;
    const auto& trades = journal.trades;
    // Rows read back at start are recognised by their text, which is not kept for it: at start every
    // record of a long journal is compared this way.
    std::string scratch;
    const auto plan = planMirrorRows(rowsKnown_ ? rows_ : kNothing, trades, [&](std::size_t j) {
        return compactTradeJsonOnce(*trades[j], scratch);
    });

    Rewrite rewrite = Rewrite::No;
    if (plan.rewriteAll) {
        rewrite = trades.size() >= switchTablesFrom_ ? Rewrite::IntoEmptyTable : Rewrite::InPlace;
    }
    // The length of each written text, for the rows remembered after the commit.
    std::vector<std::uint64_t> sizes(plan.writes.size());
    const auto attempt = [&](Rewrite how) {
        const auto texts = rowTexts(trades, plan.writes, kEncodeAheadFrom);
        return commitRows(trades, frame, plan, how, *texts, sizes);
    };
    LocalWrite result = attempt(rewrite);
    if (result.full && rewrite == Rewrite::IntoEmptyTable) {
        // No room for the new rows beside the old ones: replace them in place instead.
        result = attempt(Rewrite::InPlace);
    }
    if (!result.ok) {
        return result;
    }

    if (!rowsKnown_) {
        rows_.clear();
    }
    applyMirrorRowPlan(rows_, plan, trades, [&](std::size_t j) {
        // The plan's writes are in increasing order.
        return sizes[static_cast<std::size_t>(std::lower_bound(plan.writes.begin(), plan.writes.end(), j) -
                                              plan.writes.begin())];
    });
    head_ = frame.head;
    tail_ = frame.tail;
    rowsKnown_ = true;
    LocalWrite done;
    done.tradesWritten = plan.writes.size();
    return done;
}

} // namespace qm
