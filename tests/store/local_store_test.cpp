#include "model/journal_rows.h"
#include "store/local_store.h"
#include "store/store_keys.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sqlite3.h>

namespace qm {
namespace {

using namespace qm::test;

class LocalStoreTest : public ::testing::Test
{
protected:
    std::unique_ptr<LocalStore> open(LocalStoreOptions options = {})
    {
        auto opened = LocalStore::open(scratch / "local" / "store.sqlite3", options);
        EXPECT_TRUE(opened.ok()) << opened.error();
        return opened.ok() ? std::move(*opened) : nullptr;
    }
    std::string mirrorOf(LocalStore& store)
    {
        auto text = store.readMirror();
        EXPECT_TRUE(text.ok()) << text.error();
        return text.ok() && *text ? **text : "<absent>";
    }

    ScratchFolder scratch;
};

TEST_F(LocalStoreTest, KeepsValuesAcrossReopening)
{
    {
        auto store = open();
        EXPECT_FALSE(*store->get("quellmark_onboarding_seen"));
        ASSERT_TRUE(store->set("quellmark_onboarding_seen", "yes").ok);
        ASSERT_TRUE(store->set("quellmark_trades_filters_v1", "{\"q\":\"'; DROP TABLE kv; --\"}").ok);
        ASSERT_TRUE(store->set("quellmark_onboarding_seen", "no").ok);
        ASSERT_TRUE(store->set("gone", "x").ok);
        ASSERT_TRUE(store->remove("gone").ok);
    }
    auto store = open();
    EXPECT_EQ(*store->get("quellmark_onboarding_seen"), "no");
    EXPECT_EQ(*store->get("quellmark_trades_filters_v1"), "{\"q\":\"'; DROP TABLE kv; --\"}");
    EXPECT_FALSE(*store->get("gone"));
    EXPECT_FALSE(*store->readMirror()); // no mirror yet
    EXPECT_FALSE(*store->mirrorSize());
}

TEST_F(LocalStoreTest, MirrorReadsBackAsTheJournalsCompactTextAfterEveryKindOfChange)
{
    Journal journal = journalWithTrades(6);
    const std::vector<std::pair<std::string, std::function<void(Journal&)>>> steps{
        {"first", [](Journal&) {}},
        {"add", [](Journal& j) { j.trades.insert(j.trades.begin(), makeTrade(7, j.activeAccountId)); }},
        {"edit", [](Journal& j) { j.trades[3] = makeTrade(3, j.activeAccountId, "edited \"note\" é"); }},
        {"delete", [](Journal& j) { j.trades.erase(j.trades.begin() + 1); }},
        {"reorder", [](Journal& j) { std::swap(j.trades.front(), j.trades.back()); }},
        {"settings", [](Journal& j) { j.settings.showMainInsight = false; }},
        {"restore", [](Journal& j) { j = journalWithTrades(3); }},
        // Enough records that their encoding runs ahead on a second thread.
        {"large restore", [](Journal& j) { j = journalWithTrades(2600); }},
        {"large edit",
         [](Journal& j) {
             for (std::size_t i = 0; i < j.trades.size(); i += 1) {
                 j.trades[i] = makeTrade(static_cast<int>(j.trades.size() - i), j.activeAccountId, "again");
             }
         }},
        {"empty", [](Journal& j) { j.trades.clear(); }},
    };
    auto store = open();
    for (const auto& [name, change] : steps) {
        change(journal);
        ASSERT_TRUE(store->writeMirror(journal).ok) << name;
        const std::string expected = compact(journal);
        EXPECT_EQ(mirrorOf(*store), expected) << name;
        EXPECT_EQ(**store->mirrorSize(), expected.size()) << name;
        // A new connection (the next program run) reads the same text.
        auto reopened = open();
        EXPECT_EQ(**reopened->mirrorSize(), expected.size()) << name;
        EXPECT_EQ(mirrorOf(*reopened), expected) << name;
    }
}

TEST_F(LocalStoreTest, FirstCommitAfterReopeningKeepsTheMirrorExact)
{
    const Journal journal = journalWithTrades(5);
    ASSERT_TRUE(open()->writeMirror(journal).ok);

    auto store = open();
    const std::string text = mirrorOf(*store);
    DecodedJournal loaded = decodeJournal(text, kStart);
    ASSERT_TRUE(loaded.journal) << loaded.error;
    Journal next = *loaded.journal;
    next.trades[2] = makeTrade(3, next.activeAccountId, "changed after restart");
    next.trades.insert(next.trades.begin(), makeTrade(6, next.activeAccountId));
    ASSERT_TRUE(store->writeMirror(next).ok);
    EXPECT_EQ(mirrorOf(*open()), compact(next));
}

// The texts of a large change are written without being kept with the records (they would double
// the memory a restore takes); a small change keeps them for the file write that follows.
TEST_F(LocalStoreTest, KeepsTheTextsOfSmallChangesOnly)
{
    const auto kept = [](const Journal& j) {
        return std::count_if(j.trades.begin(), j.trades.end(), [](const TradePtr& t) { return t->json.get(); });
    };
    auto store = open();
    Journal journal = journalWithTrades(2600);
    ASSERT_TRUE(store->writeMirror(journal).ok);
    EXPECT_EQ(kept(journal), 0);
    journal = withTradeAdded(journal, 2601);
    ASSERT_TRUE(store->writeMirror(journal).ok);
    EXPECT_EQ(kept(journal), 1);
    const std::string expected = compact(journal);
    EXPECT_EQ(**store->mirrorSize(), expected.size());

    // At the next start the stored rows are recognised by their texts, which are not kept either.
    auto reopened = open();
    DecodedJournal loaded = decodeJournal(mirrorOf(*reopened), kStart);
    ASSERT_TRUE(loaded.journal) << loaded.error;
    const LocalWrite startSave = reopened->writeMirror(*loaded.journal);
    ASSERT_TRUE(startSave.ok);
    EXPECT_EQ(startSave.tradesWritten, 0u);
    EXPECT_EQ(kept(*loaded.journal), 0);
    EXPECT_EQ(mirrorOf(*open()), expected);
}

// Read row by row at start, the rows are taken as the records decoded from them: the start-up save
// writes nothing and encodes nothing, and later commits write only what changed, the mirror exact.
TEST_F(LocalStoreTest, RowsReadOneByOneAreKnownByTheRecordsDecodedFromThem)
{
    const auto kept = [](const Journal& j) {
        return std::count_if(j.trades.begin(), j.trades.end(), [](const TradePtr& t) { return t->json.get(); });
    };
    Journal journal = journalWithTrades(2600);
    ASSERT_TRUE(open()->writeMirror(journal).ok);
    const std::string expected = compact(journal);

    auto store = open();
    JournalRowReader reader;
    std::size_t rows = 0;
    auto read = store->readMirrorRows([&](std::string_view json) {
        EXPECT_EQ(json, compactTradeJson(*journal.trades[rows]));
        reader.addTrade(json);
        ++rows;
    });
    ASSERT_TRUE(read.ok() && *read) << (read.ok() ? "" : read.error());
    EXPECT_EQ(rows, journal.trades.size());
    const CompactFrame frame = encodeJournalFrame(journal);
    EXPECT_EQ((*read)->head, frame.head);
    EXPECT_EQ((*read)->tail, frame.tail);
    auto decoded = reader.finish((*read)->head, (*read)->tail);
    ASSERT_TRUE(decoded && decoded->journal);
    store->adoptMirrorRows(std::move(**read), decoded->journal->trades);
    Journal loaded = normaliseDecoded(std::move(*decoded), kStart).journal.value();
    EXPECT_EQ(**store->mirrorSize(), expected.size());

    const LocalWrite startSave = store->writeMirror(loaded);
    ASSERT_TRUE(startSave.ok);
    EXPECT_EQ(startSave.tradesWritten, 0u);
    EXPECT_EQ(kept(loaded), 0); // nothing encoded to recognise the rows
    EXPECT_EQ(compact(loaded), expected);

    loaded.trades[7] = makeTrade(7, loaded.activeAccountId, "edited after the start");
    loaded = withTradeAdded(loaded, 2601);
    const LocalWrite edit = store->writeMirror(loaded);
    ASSERT_TRUE(edit.ok);
    EXPECT_EQ(edit.tradesWritten, 2u);
    EXPECT_EQ(mirrorOf(*store), compact(loaded));
    EXPECT_EQ(mirrorOf(*open()), compact(loaded));
    EXPECT_EQ(**open()->mirrorSize(), compact(loaded).size());

    // Without a mirror there is nothing to read.
    auto none = LocalStore::open(scratch / "other" / "store.sqlite3");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(*(*none)->hasMirror());
    EXPECT_TRUE(*store->hasMirror());
    auto nothing = (*none)->readMirrorRows([](std::string_view) { ADD_FAILURE(); });
    ASSERT_TRUE(nothing.ok());
    EXPECT_FALSE(*nothing);
}

// Copying the log back into the database is the worker's job, never the committing call's: the
// database file grows only once the worker has run, and commits made around it stay exact.
TEST_F(LocalStoreTest, CheckpointsTheLogOnItsOwnThread)
{
    const auto file = scratch / "local" / "store.sqlite3";
    LocalStoreOptions options;
    options.checkpointAfterFrames = 3;
    auto store = open(options);
    const auto before = std::filesystem::file_size(file);
    Journal journal = journalWithTrades(40);
    for (int i = 0; i < 6; ++i) {
        journal.trades[static_cast<std::size_t>(i)] =
            makeTrade(40 - i, journal.activeAccountId, std::string(80'000, static_cast<char>('a' + i)));
        ASSERT_TRUE(store->writeMirror(journal).ok) << i;
        EXPECT_EQ(mirrorOf(*store), compact(journal)) << i;
    }
    store->checkpoints().drain();
    EXPECT_GT(store->checkpoints().checkpointsRun(), 0);
    EXPECT_GT(std::filesystem::file_size(file), before + 400'000);
    EXPECT_EQ(mirrorOf(*open()), compact(journal));

    // Below the line nothing is asked for and the database file keeps its size.
    auto quiet = LocalStore::open(scratch / "quiet" / "store.sqlite3");
    ASSERT_TRUE(quiet.ok());
    const auto quietBefore = std::filesystem::file_size(scratch / "quiet" / "store.sqlite3");
    ASSERT_TRUE((*quiet)->writeMirror(journal).ok);
    (*quiet)->checkpoints().drain();
    EXPECT_EQ((*quiet)->checkpoints().checkpointsRun(), 0);
    EXPECT_EQ(std::filesystem::file_size(scratch / "quiet" / "store.sqlite3"), quietBefore);
}

// Rows in each trade table and the table in use, read through a connection of the test's own.
struct TradeTables {
    std::int64_t first = -1, second = -1, inUse = -1;
    bool operator==(const TradeTables&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TradeTables& t)
{
    return out << "{" << t.first << ", " << t.second << ", in use " << t.inUse << "}";
}

// Every trade re-created as a new record with the same content, as a restore of a backup does.
Journal restored(const Journal& journal, const std::string& note = "")
{
    Journal next = journal;
    for (auto& trade : next.trades) {
        Trade copy = *trade;
        copy.notes += note;
        trade = std::make_shared<const Trade>(std::move(copy));
    }
    return next;
}

class TradeTableTest : public LocalStoreTest
{
protected:
    std::string file() const { return (scratch / "local" / "store.sqlite3").string(); }
    void exec(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    TradeTables tables()
    {
        TradeTables t;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        const auto value = [&](const char* sql) {
            sqlite3_stmt* q = nullptr;
            std::int64_t v = 0; // no row: the first table
            if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW) {
                v = sqlite3_column_int64(q, 0);
            }
            sqlite3_finalize(q);
            return v;
        };
        t.first = value("SELECT count(*) FROM mirror_trade");
        t.second = value("SELECT count(*) FROM mirror_trade_alt");
        t.inUse = value("SELECT side FROM mirror_side");
        sqlite3_close(db);
        return t;
    }
    static LocalStoreOptions switching(std::size_t from = 3)
    {
        LocalStoreOptions options;
        options.switchTablesFrom = from;
        return options;
    }
};

// A change of every trade fills the other table and switches to it in one commit; the rows left
// behind are cleared afterwards by the background connection. Small changes and small journals stay
// in the table in use.
TEST_F(TradeTableTest, RewriteOfEveryTradeSwitchesTablesAndTheOldRowsAreClearedLater)
{
    auto store = open(switching());
    Journal journal = journalWithTrades(5);
    ASSERT_TRUE(store->writeMirror(journal).ok);
    store->checkpoints().drain();
    EXPECT_EQ(tables(), (TradeTables{5, 0, 0})) << "the first commit fills the empty table in use";

    journal = withTradeAdded(journal, 6);
    ASSERT_TRUE(store->writeMirror(journal).ok);
    EXPECT_EQ(tables(), (TradeTables{6, 0, 0})) << "one new trade";

    journal = restored(journal, " again");
    ASSERT_TRUE(store->writeMirror(journal).ok);
    store->checkpoints().drain();
    EXPECT_EQ(tables(), (TradeTables{0, 6, 1}));
    EXPECT_EQ(mirrorOf(*store), compact(journal));
    EXPECT_EQ(mirrorOf(*open()), compact(journal));

    // Restores in a row, without waiting for the clearing (of more rows than it clears at a time):
    // whichever runs first, the mirror is the last journal, and only the table in use keeps rows.
    for (int i = 0; i < 6; ++i) {
        journal = restored(journalWithTrades(4 + 149 * i), " restore " + std::to_string(i));
        ASSERT_TRUE(store->writeMirror(journal).ok) << i;
        EXPECT_EQ(mirrorOf(*store), compact(journal)) << i;
        EXPECT_EQ(**store->mirrorSize(), compact(journal).size()) << i;
    }
    store->checkpoints().drain();
    EXPECT_EQ(tables(), (TradeTables{0, 749, 1}));
    EXPECT_EQ(mirrorOf(*open()), compact(journal));

    // Below the line a rewrite clears the table in use.
    auto small = open(switching(1000));
    journal = restored(journal, " small");
    ASSERT_TRUE(small->writeMirror(journal).ok);
    small->checkpoints().drain();
    EXPECT_EQ(tables(), (TradeTables{0, 749, 1}));
    EXPECT_EQ(mirrorOf(*open()), compact(journal));
}

// Rows left in the other table (the program ended before they were cleared): the next start clears
// them in the background, and a switch that finds some clears them itself before filling the table.
TEST_F(TradeTableTest, RowsLeftInTheOtherTableAreClearedBeforeItIsUsed)
{
    Journal journal = journalWithTrades(4);
    ASSERT_TRUE(open(switching())->writeMirror(journal).ok);
    const std::string leftOver = "INSERT INTO mirror_trade_alt(position, id, json) VALUES (-5, 'old', '{}'), "
                                 "(0, 'old', '{}'), (99999999999, 'old', '{}')";
    exec(leftOver);
    {
        auto store = open(switching());
        store->checkpoints().drain();
        EXPECT_EQ(tables(), (TradeTables{4, 0, 0}));
        EXPECT_EQ(mirrorOf(*store), compact(journal));
    }

    auto store = open(switching());
    exec(leftOver); // after the start looked
    journal = restored(journal, " restored");
    ASSERT_TRUE(store->writeMirror(journal).ok);
    EXPECT_EQ(mirrorOf(*open()), compact(journal));
    store->checkpoints().drain();
    EXPECT_EQ(tables(), (TradeTables{0, 4, 1}));
}

// No room for the new rows beside the old ones: the rewrite replaces the rows in place instead of
// failing as full.
TEST_F(TradeTableTest, RewriteThatFitsOnlyInPlaceStillSucceeds)
{
    LocalStoreOptions options = switching();
    options.maxPageCount = 60;
    auto store = open(options);
    Journal journal;
    journal = journalWithTrades(3);
    for (auto& trade : journal.trades) {
        trade = makeTrade(static_cast<int>(&trade - journal.trades.data()) + 1, journal.activeAccountId,
                          std::string(900'000, 'a'));
    }
    ASSERT_TRUE(store->writeMirror(journal).ok);
    journal = restored(journal, "b");
    const LocalWrite rewrite = store->writeMirror(journal);
    ASSERT_TRUE(rewrite.ok) << rewrite.error;
    EXPECT_EQ(tables(), (TradeTables{3, 0, 0}));
    EXPECT_EQ(mirrorOf(*open()), compact(journal));
}

// A database whose layout is newer than this version knows is refused, not misread.
TEST_F(TradeTableTest, RefusesALayoutFromANewerVersion)
{
    const Journal journal = journalWithTrades(2);
    ASSERT_TRUE(open()->writeMirror(journal).ok);
    exec("PRAGMA user_version=2");
    auto refused = LocalStore::open(file());
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("newer version of Quellmark"), std::string::npos) << refused.error();

    exec("PRAGMA user_version=1");
    EXPECT_EQ(mirrorOf(*open()), compact(journal));
}

TEST_F(LocalStoreTest, ReportsFullWhenTheQuotaIsReachedAndKeepsThePreviousMirror)
{
    auto store = open(LocalStoreOptions{.maxPageCount = 40});
    const Journal small = journalWithTrades(2);
    ASSERT_TRUE(store->writeMirror(small).ok);

    Journal big = small;
    big.trades.insert(big.trades.begin(), makeTrade(3, big.activeAccountId, std::string(6 << 20, 'x')));
    const LocalWrite refused = store->writeMirror(big);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.full) << refused.error;
    EXPECT_EQ(mirrorOf(*store), compact(small));

    // Smaller changes still go through afterwards.
    const Journal next = withTradeAdded(small, 4);
    ASSERT_TRUE(store->writeMirror(next).ok);
    EXPECT_EQ(mirrorOf(*open()), compact(next));
}

TEST_F(LocalStoreTest, ReportsOtherFailuresAsNotFull)
{
    auto store =
        open(LocalStoreOptions{.maxPageCount = std::nullopt, .busyTimeoutMs = 0, .flushEveryCommit = false});
    const Journal before = journalWithTrades(1);
    ASSERT_TRUE(store->writeMirror(before).ok);

    // Another connection holds the write lock: the commit fails, and not for lack of space.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((scratch / "local" / "store.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const LocalWrite refused = store->writeMirror(journalWithTrades(2));
    const LocalWrite metaRefused = store->set(kJournalMetaKey, "{}");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.full);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(metaRefused.ok);
    EXPECT_EQ(mirrorOf(*store), compact(before));
}

} // namespace
} // namespace qm
