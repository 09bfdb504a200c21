/*
 * Checks how the journal store keeps three copies in step: the mirror in the local database,
 * journal.json in the data folder, and the files in backups. A typical test seeds the mirror or
 * the file as an earlier run would have left it, starts the store, opens the startup journal, and
 * then moves a manual clock and scheduler forward to let the delayed file write happen. A save
 * reaches the mirror at once and the file after a quiet period of 800 ms, so the order of save,
 * time step and check matters throughout. Named faults on single file operations and direct SQL on
 * the database produce the failure cases, and parameterised suites run one scenario over several
 * inputs.
 */
#include "store/envelope.h"
#include "store/store_keys.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <regex>

namespace qm {
namespace {

using namespace qm::test;
using namespace std::chrono_literals;

// The three texts are compared word for word with the store's bootWarning, so a change of wording
// must be made in both places. This one is expected when the file cannot be read or its text is
// not complete JSON.
constexpr const char* kUnreadable =
    "The journal file on disk was unreadable. A copy was saved to backups and the "
    "app continued from its internal storage.";
// Expected when the file parses as JSON but is not accepted as a journal, such as a bare array.
constexpr const char* kInvalid =
    "The journal file on disk was not a valid Quellmark journal. A copy was saved to "
    "backups and the app continued from its internal storage.";
// Expected both when writing the migrated file fails and when the mirror itself cannot be parsed
// and no file exists.
constexpr const char* kMigrationFailed =
    "Automatic migration to the journal file could not complete. Your data is "
    "still in app storage; Quellmark will retry on the next save.";

// The journal and times held by a journal file or backup.
struct FileContent {
    UnwrappedFile file;
    Journal journal;
};
FileContent readEnvelope(const std::string& text)
{
    auto file = unwrapJournalFile(text);
    EXPECT_TRUE(file.ok());
    // The raw decoding is compared with journals exactly as they were stored. The premigration
    // test depends on this: it expects a journal without accounts to come back without accounts.
    DecodedJournal decoded = decodeJournalRaw(file->journalText());
    EXPECT_TRUE(decoded.journal) << decoded.error;
    return {std::move(*file), decoded.journal ? *decoded.journal : Journal{}};
}

// Gives the trades as text in journal order, so two journals can be compared by their trades
// alone, whatever their other fields hold.
std::vector<std::string> tradesOf(const Journal& journal)
{
    std::vector<std::string> texts;
    for (const auto& trade : journal.trades) {
        texts.push_back(compactTradeJson(*trade));
    }
    return texts;
}

std::string appVersionOf(const std::string& text)
{
    // The search includes the blank after the colon, so it matches the indented form of an
    // envelope and not a compact one. The pattern is 15 characters long, hence at + 15 is the
    // first character of the value, and the value runs up to the next quote.
    const auto at = text.find("\"appVersion\": \"");
    return at == std::string::npos ? "" : text.substr(at + 15, text.find('"', at + 15) - at - 15);
}

class JournalStoreTest : public ::testing::Test
{
protected:
    // Puts a journal in the mirror (with its meta time) as an earlier run would have left it.
    void seedMirror(const Journal& journal, std::optional<Instant> savedAt)
    {
        auto& local = h.local();
        ASSERT_TRUE(local.writeMirror(journal).ok);
        // Without a time the meta key is not written, which leaves a mirror of unknown age.
        if (savedAt) {
            ASSERT_TRUE(local.set(kJournalMetaKey, "{\"updatedAt\":\"" + toIso(*savedAt) + "\"}").ok);
        }
        // Ending the session here lets the test's later start() boot from what is stored rather
        // than from a running store.
        h.stop();
    }
    void seedFile(const std::string& text) { writeWholeFile(h.dataFolder() / "journal.json", text); }
    // The creation time is a fixed date well before kStart. A test can therefore tell a creation
    // time taken over from the file from one set during the run.
    std::string envelopeOf(const Journal& journal, Instant updatedAt, Preferences prefs = {})
    {
        return buildEnvelope({"1.11.2", "2025-01-01T00:00:00.000Z", toIso(updatedAt)}, journal, prefs);
    }

    StoreHarness h;
};

// With neither mirror nor file, the startup save fills the mirror immediately, while the file, its
// first backup and the manifest wait for the scheduled write.
TEST_F(JournalStoreTest, FirstStartSavesAFreshJournalThenWritesTheFileBackupAndManifest)
{
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    EXPECT_EQ(store.status().bootSource, BootSource::Fresh);
    EXPECT_EQ(store.status().status, StorageStatus::Active);
    EXPECT_EQ(**h.local().readMirror(), compact(journal));
    EXPECT_FALSE(h.fileExists("journal.json")); // not before the quiet period

    h.settle();
    const auto written = readEnvelope(h.fileText("journal.json"));
    // On a first write both times are the time of the save, not of the write: the save happens at
    // 09:00:00.000 and the file is written 800 ms later, yet the envelope says .000. The
    // manifest's own updatedAt, checked below, is the time of writing, .800.
    EXPECT_EQ(written.file.createdAt, written.file.updatedAt);
    EXPECT_EQ(written.file.updatedAt, toIso(kStart));
    EXPECT_EQ(compact(written.journal), compact(journal));
    ASSERT_EQ(h.backupNames().size(), 1u);
    // The backup must be the same text as the file, byte for byte, not a second encoding with its
    // own times.
    EXPECT_EQ(h.fileText("backups/" + h.backupNames()[0]), h.fileText("journal.json"));
    // The file is written under the temporary name and then renamed, so nothing may be left under
    // that name after a success.
    EXPECT_FALSE(h.fileExists("journal.tmp.json"));

    const std::string manifest = h.fileText("backup-manifest.json");
    EXPECT_EQ(
        manifest,
        "{\n  \"app\": \"Quellmark\",\n  \"manifestVersion\": 1,\n  \"updatedAt\": "
        "\"2026-03-02T09:00:00.800Z\",\n"
        "  \"journalFile\": \"journal.json\",\n  \"backupsFolder\": \"backups\",\n  \"backupCount\": 1,\n"
        "  \"latestBackupName\": \"journal-backup-2026-03-02-090000.json\",\n"
        "  \"latestBackupAt\": \"2026-03-02T09:00:00.000Z\",\n"
        "  \"latestJournalUpdatedAt\": \"2026-03-02T09:00:00.000Z\",\n  \"screenshotCount\": 0,\n"
        "  \"note\": \"This manifest is informational. journal.json and backup files remain the source of "
        "truth.\"\n}");
}

// Here the file is checked right after start(), with no settle() in between: migration does not go
// through the delayed write but finishes during startup.
TEST_F(JournalStoreTest, MirrorWithoutFileIsMigratedBeforeTheWindowShows)
{
    const Journal old = journalWithTrades(3);
    seedMirror(old, kStart - 1h);
    // Five seconds past kStart gives the migration a time of its own, distinct from the mirror's
    // old time of kStart minus one hour and from kStart itself.
    h.clock.set(kStart + 5s);
    auto& store = h.start();

    EXPECT_EQ(store.status().bootSource, BootSource::Mirror);
    EXPECT_TRUE(store.status().bootWarning.empty());
    const std::string text = h.fileText("journal.json");
    EXPECT_EQ(appVersionOf(text), "migration");
    const auto migrated = readEnvelope(text);
    EXPECT_EQ(compact(migrated.journal), compact(old));
    EXPECT_EQ(migrated.file.createdAt, toIso(kStart + 5s));
    EXPECT_EQ(migrated.file.updatedAt, toIso(kStart + 5s));
    ASSERT_EQ(h.backupNames().size(), 1u);
    EXPECT_EQ(h.fileText("backups/" + h.backupNames()[0]), text);
    EXPECT_EQ(store.status().lastSaved, kStart + 5s);
    // The mirror's meta time is moved to the time in the new file. Were it left at the old value,
    // the file would look newer at the next start and be adopted over the mirror.
    EXPECT_EQ(**h.local().get(kJournalMetaKey), "{\"updatedAt\":\"" + toIso(kStart + 5s) + "\"}");
    EXPECT_EQ(compact(store.loadJournal().journal), compact(old));
}

// One boot with both copies present. The winner is decided by comparing the envelope's updatedAt
// with the mirror's meta time; a bare journal has no such time, so fileTime is not used for it.
struct DecisionCase {
    std::string name;
    bool bare;                     // the file holds a journal without envelope
    std::chrono::seconds fileTime; // the envelope's updatedAt relative to the mirror's meta time
    bool fileWins;
};

class BootDecision : public JournalStoreTest, public ::testing::WithParamInterface<DecisionCase>
{
};

// Boots with two trades in the mirror and four in the file, so the loaded journal shows which copy
// was taken. It also follows the preferences, which may change only when an envelope wins.
TEST_P(BootDecision, TakesTheNewerOfFileAndMirror)
{
    const auto& c = GetParam();
    const Journal inMirror = journalWithTrades(2);
    const Journal inFile = journalWithTrades(4);
    const Instant metaTime = kStart - 1h;
    seedMirror(inMirror, metaTime);
    // The keys cover three situations: this one is in both places with different values, the
    // disclaimer key is only in local storage, and the dashboard layout key is only in the
    // envelope.
    ASSERT_TRUE(h.local().set("quellmark_onboarding_seen", "no").ok);
    ASSERT_TRUE(h.local().set("quellmark_disclaimer_ack_v1", "yes").ok);
    h.stop();
    seedFile(
        c.bare ? encodeJournal(inFile, JsonStyle::Indented)
               : envelopeOf(inFile, metaTime + c.fileTime,
                            {{"quellmark_onboarding_seen", "yes"}, {"quellmark_dashboard_layout_v1", "{}"}}));

    auto& store = h.start();
    EXPECT_EQ(store.status().bootSource, c.fileWins ? BootSource::File : BootSource::Mirror) << c.name;
    const auto backups = h.backupNames();
    // Adopting the file overwrites the mirror, so the mirror's journal must first be put in a
    // backup marked pre-adopt. When the mirror wins, nothing is lost from it and no backup is
    // expected.
    if (c.fileWins) {
        ASSERT_EQ(backups.size(), 1u) << c.name;
        const std::string backup = h.fileText("backups/" + backups[0]);
        EXPECT_EQ(appVersionOf(backup), "pre-adopt");
        EXPECT_EQ(compact(readEnvelope(backup).journal), compact(inMirror));
    } else {
        EXPECT_TRUE(backups.empty()) << c.name;
    }
    EXPECT_EQ(compact(store.loadJournal().journal), compact(c.fileWins ? inFile : inMirror)) << c.name;

    // A bare journal replaces the trades but carries no preferences, so local storage keeps "no"
    // and gets no layout key.
    const bool prefsWritten = c.fileWins && !c.bare;
    EXPECT_EQ(**h.local().get("quellmark_onboarding_seen"), prefsWritten ? "yes" : "no") << c.name;
    EXPECT_EQ(**h.local().get("quellmark_disclaimer_ack_v1"), "yes") << c.name; // absent from the file
    EXPECT_EQ(h.local().get("quellmark_dashboard_layout_v1")->has_value(), prefsWritten) << c.name;
}

// One second either way decides, and a tie goes to the mirror. The tie matters because the
// migration gives both copies the same time. A bare journal wins although it has no time to
// compare.
INSTANTIATE_TEST_SUITE_P(Cases, BootDecision,
                         ::testing::Values(DecisionCase{"newer envelope", false, 1s, true},
                                           DecisionCase{"same time", false, 0s, false},
                                           DecisionCase{"older envelope", false, -1s, false},
                                           DecisionCase{"bare journal", true, 0s, true}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in the
                             // names of parameterised tests, so the blanks must go.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// An adopted file keeps its original creation time through the next write, while its updatedAt
// moves on to the time of the startup save.
TEST_F(JournalStoreTest, FileWithoutMirrorIsAdoptedWithItsCreationTime)
{
    const Journal inFile = journalWithTrades(2);
    seedFile(envelopeOf(inFile, kStart - 1h, {{"quellmark_onboarding_seen", "true"}, {"not_ours", "x"}}));
    auto& store = h.start();
    EXPECT_EQ(store.status().bootSource, BootSource::File);
    const Journal journal = openStartupJournal(store);
    EXPECT_EQ(compact(journal), compact(inFile));
    // What a full backup made now would carry beside the journal.
    const BackupExportInput backup = store.backupInput(kStart);
    EXPECT_EQ(backup.fileCreatedAt, "2025-01-01T00:00:00.000Z");
    // The key "not_ours" from the envelope is not among the preferences, so a backup made now
    // would not pass it on.
    EXPECT_EQ(backup.localPrefs, (Preferences{{"quellmark_onboarding_seen", "true"}}));
    h.settle();
    const auto written = readEnvelope(h.fileText("journal.json"));
    EXPECT_EQ(written.file.createdAt, "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(written.file.updatedAt, toIso(kStart));
}

// One file that cannot be used, with the exact warning expected. With failRead set, the content is
// in place but reading it through the store's file access fails.
struct UnusableFileCase {
    std::string name;
    std::string content;
    bool failRead;
    const char* warning;
};

class UnusableFile : public JournalStoreTest, public ::testing::WithParamInterface<UnusableFileCase>
{
};

// An unusable file must not cost any data: its bytes are kept under a journal-corrupt- name, the
// mirror's journal is opened, and the next write puts a good journal.json in place.
TEST_P(UnusableFile, IsMovedAsideAndTheMirrorIsUsed)
{
    const auto& c = GetParam();
    const Journal inMirror = journalWithTrades(2);
    seedMirror(inMirror, kStart - 1h);
    seedFile(c.content);
    // The copy in backups must still equal the content here, although the read has failed, so
    // setting the file aside cannot rest on text that was read successfully.
    if (c.failRead) {
        h.files->fail("readTextFile", "journal.json", "Permission denied");
    }
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    // A file whose header shows it older than the mirror is checked whole right after start.
    h.settle();

    // The warning is read after settle() because it may come late. In the case with an older
    // header the mirror already wins by its time, 2025 against 2026, and the damage further on is
    // found by the later check.
    EXPECT_EQ(store.status().bootWarning, c.warning) << c.name;
    EXPECT_EQ(compact(journal), compact(inMirror)) << c.name;
    const auto corrupt = h.backupNames("journal-corrupt-");
    ASSERT_EQ(corrupt.size(), 1u) << c.name;
    EXPECT_EQ(h.fileText("backups/" + corrupt[0]), c.content) << c.name; // unchanged
    EXPECT_EQ(compact(readEnvelope(h.fileText("journal.json")).journal), compact(inMirror)) << c.name;
}

// Text that is cut off or is no JSON at all gives the unreadable warning; complete JSON that is no
// accepted journal gives the invalid one. The old_version case carries a time in 2030, later than
// the mirror's, which shows that a newer time does not help a file whose journal is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFile,
    ::testing::Values(UnusableFileCase{"not_json", "this is not json", false, kUnreadable},
                      UnusableFileCase{"cut_short", "{\"app\":\"Quellmark\",\"journal\":{\"version\":3,",
                                       false, kUnreadable},
                      UnusableFileCase{"unreadable", "{}", true, kUnreadable},
                      UnusableFileCase{
                          "cut_after_an_older_header",
                          "{\"app\":\"Quellmark\",\"createdAt\":\"2025-01-01T00:00:00.000Z\","
                          "\"updatedAt\":\"2025-01-01T00:00:00.000Z\",\"journal\":{\"version\":3,",
                          false, kUnreadable},
                      UnusableFileCase{"old_version",
                                       "{\"journal\":{\"version\":2,\"trades\":[],\"plans\":[{}]},"
                                       "\"updatedAt\":\"2030-01-01T00:00:00.000Z\"}",
                                       false, kInvalid},
                      UnusableFileCase{"bare_array", "[1,2,3]", false, kInvalid}),
    [](const auto& info) { return info.param.name; });

// With the mirror's text damaged and no file to turn to, migration fails with a warning and the
// store opens an empty journal, which then replaces the damaged text.
TEST_F(JournalStoreTest, UnparseableMirrorWithoutFileStartsFreshAndReplacesIt)
{
    {
        auto& local = h.local();
        ASSERT_TRUE(local.writeMirror(journalWithTrades(1)).ok);
        // The store's own session ends before the database is opened directly, so the change is
        // made between two runs.
        h.stop();
        // Damage the stored document the way a broken disk sector would.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(h.localFile().c_str(), &db), SQLITE_OK);
        // The head is replaced with text that stops in the middle of a key, so the mirror as a
        // whole no longer parses as JSON.
        ASSERT_EQ(sqlite3_exec(db, "UPDATE mirror_document SET head = CAST('{\"version\":3,\"tr' AS BLOB)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    LogCapture log;
    auto& store = h.start();
    EXPECT_EQ(store.status().bootWarning, kMigrationFailed);
    EXPECT_TRUE(log.contains("Quellmark migration: "));
    // bootSource tells which copy was chosen at start, not whether its content could be used, so
    // it stays Mirror even though a fresh journal is opened.
    EXPECT_EQ(store.status().bootSource, BootSource::Mirror);
    const Journal journal = openStartupJournal(store);
    EXPECT_TRUE(journal.trades.empty());
    EXPECT_EQ(**h.local().readMirror(), compact(journal));
}

// The mirror is chosen by its time, kStart against one hour earlier, and is found unacceptable
// only when its journal is decoded. The file then supplies the journal, while bootSource still
// names the mirror.
TEST_F(JournalStoreTest, UnusableMirrorFallsBackToTheOlderJournalFile)
{
    const Journal inFile = journalWithTrades(3);
    Journal invalid = journalWithTrades(1);
    invalid.plans.clear(); // a journal without plans is not accepted
    seedMirror(invalid, kStart);
    seedFile(envelopeOf(inFile, kStart - 1h));
    auto& store = h.start();
    EXPECT_EQ(store.status().bootSource, BootSource::Mirror);
    EXPECT_EQ(compact(openStartupJournal(store)), compact(inFile));
}

// Each parameter is a key of the damages table in the test, looked up with at(), so a name added
// to the list without an entry there throws.
class DamagedMirrorRow : public JournalStoreTest, public ::testing::WithParamInterface<const char*>
{
};

// The mirror is read row by row at start; a damaged row leads exactly where its whole text leads:
// a text that is not JSON makes the mirror unusable (the older journal file is used), a row holding
// two trades gives both, a row that is not a record is left out after a copy of what was read.
TEST_P(DamagedMirrorRow, GoesWhereTheWholeMirrorTextGoes)
{
    const std::string name = GetParam();
    const Journal inMirror = journalWithTrades(4);
    const Journal inFile = journalWithTrades(2);
    const std::string first = compactTradeJson(*inMirror.trades[0]);
    // Each entry is the raw content put in place of the second trade. The byte 0xFF never occurs
    // in valid UTF-8. In two_trades a single row holds the first and second trades separated by a
    // comma, which is valid once the rows are joined into an array.
    const std::map<std::string, std::string> damages = {
        {"intact", compactTradeJson(*inMirror.trades[1])},
        {"cut_short", first.substr(0, first.size() / 2)},
        {"two_trades", first + "," + compactTradeJson(*inMirror.trades[1])},
        {"null", "null"},
        {"not_utf8", "{\"id\":\"t\xff\"}"},
        {"empty", ""},
    };
    const std::string row = damages.at(name);
    seedMirror(inMirror, kStart);
    seedFile(envelopeOf(inFile, kStart - 1h));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(h.localFile().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* update = nullptr;
        // The row is picked by its order, not by an assumed position value: OFFSET 1 after sorting
        // is the second trade, whatever numbers the positions have.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "UPDATE mirror_trade SET json = ?1 WHERE position = (SELECT position FROM "
                                     "mirror_trade ORDER BY position LIMIT 1 OFFSET 1)",
                                     -1, &update, nullptr),
                  SQLITE_OK);
        // Bound as a blob with its length, the content is stored byte for byte, including the one
        // that is not UTF-8. SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_blob(update, 1, row.data(), static_cast<int>(row.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
        sqlite3_finalize(update);
        sqlite3_close(db);
    }
    // The expected result comes from decoding the mirror as one text, so the test holds the
    // reading by rows to the same outcome. This must be read before start(), since the startup
    // save replaces the damaged rows.
    const std::string whole = **h.local().readMirror();
    const DecodedJournal expected = decodeJournal(whole, kStart);
    h.stop();

    auto& store = h.start();
    EXPECT_EQ(store.status().bootSource, BootSource::Mirror);
    const Journal opened = openStartupJournal(store);
    h.settle();
    EXPECT_EQ(compact(opened), compact(expected.journal ? *expected.journal : inFile));
    // Fixed counts guard against both ways of reading being wrong alike. Of four trades, a null
    // row leaves 3. The double row adds one, giving 5, with the first trade present twice. The
    // unusable texts lead to the file's 2.
    EXPECT_EQ(opened.trades.size(), name == "intact" ? 4u : name == "two_trades" ? 5u : name == "null" ? 3u : 2u);
    if (name == "null") {
        // The index in the warning counts from zero, so the second trade is trades[1].
        EXPECT_NE(store.status().bootWarning.find("trades[1] (null)"), std::string::npos);
        // The copy as read, before the first save replaced it.
        bool copied = false;
        for (const auto& backup : h.backupNames()) {
            copied = copied || h.fileText("backups/" + backup).find("null") != std::string::npos;
        }
        EXPECT_TRUE(copied);
    } else {
        EXPECT_EQ(store.status().bootWarning, "");
    }
    // The start-up save leaves the mirror exactly the opened journal.
    EXPECT_EQ(**h.local().readMirror(), compact(opened));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedMirrorRow,
                         ::testing::Values("intact", "cut_short", "two_trades", "null", "not_utf8", "empty"));

// Each save restarts the 800 ms wait. The second save comes at 300 ms, so the write is due at 1100
// ms: nothing is written at 1000 ms, and one write holding the third journal follows 100 ms later.
TEST_F(JournalStoreTest, SavesCloseTogetherWriteTheFileOnceWithTheNewestJournal)
{
    auto& store = h.start();
    const Journal first = openStartupJournal(store);
    h.settle();
    // The startup save has already caused a write, so the test compares with this count rather
    // than with zero.
    const int before = h.files->calls("writeTextFile", "journal.tmp.json");

    const Journal second = withTradeAdded(first, 1);
    const Journal third = withTradeAdded(second, 2);
    ASSERT_TRUE(store.saveJournal(shared(second)));
    h.scheduler.advance(300ms);
    ASSERT_TRUE(store.saveJournal(shared(third)));
    h.scheduler.advance(700ms); // 1000 ms after the first save, 700 after the second
    // Waiting for the worker before counting matters: without it, a write that was wrongly started
    // could still be under way and be missed.
    store.drainFileWork();
    EXPECT_EQ(h.files->calls("writeTextFile", "journal.tmp.json"), before);
    h.scheduler.advance(100ms);
    store.drainFileWork();
    EXPECT_EQ(h.files->calls("writeTextFile", "journal.tmp.json"), before + 1);
    EXPECT_EQ(compact(readEnvelope(h.fileText("journal.json")).journal), compact(third));
}

// The journal a save replaces is let go off the commit path: with the next file write after a
// small change, at once after a change of many trades (a restore), so that a few restores in a
// row never hold several whole journals.
TEST_F(JournalStoreTest, ReleasesTheReplacedJournalOnceItsRecordsAreNotNeeded)
{
    auto& store = h.start();
    const Journal first = openStartupJournal(store);
    h.settle();

    auto small = std::make_shared<const Journal>(withTradeAdded(first, 1));
    // The weak pointer watches the journal without keeping it alive. Together with the move into
    // saveJournal this leaves the test with no reference of its own, so expired() shows whether
    // the store has let go.
    std::weak_ptr<const Journal> smallLeft = small;
    ASSERT_TRUE(store.saveJournal(std::move(small)));
    ASSERT_TRUE(store.saveJournal(shared(withTradeAdded(first, 2))));
    store.drainFileWork();
    EXPECT_FALSE(smallLeft.expired()); // waits for the file write
    h.settle();
    EXPECT_TRUE(smallLeft.expired());

    auto restored = std::make_shared<const Journal>(journalWithTrades(300));
    std::weak_ptr<const Journal> restoredLeft = restored;
    ASSERT_TRUE(store.saveJournal(std::move(restored)));
    Journal again = journalWithTrades(300);
    for (auto& trade : again.trades) {
        // Every trade is rebuilt with different text, so the second restore changes all 300 and
        // counts as a large change. The number for makeTrade is read from the id after its first
        // six characters.
        trade = makeTrade(std::stoi(trade->id.substr(6)), trade->accountId.value_or(""), "edited");
    }
    ASSERT_TRUE(store.saveJournal(shared(again)));
    // No scheduler time passes here, so the release cannot come from the delayed file write; only
    // work already handed to the worker is waited for.
    store.drainFileWork();
    EXPECT_TRUE(restoredLeft.expired());
}

// Each step saves a changed journal and checks the number of backups after its write. The limit
// itself does not count as passed: 10 + 9 + 1 minutes is exactly 20 and gives no backup, one
// second more does. From that backup, 19 minutes are too few and 19 + 2 are enough.
TEST_F(JournalStoreTest, TakesAnAutomaticBackupOnlyAfterTwentyMinutes)
{
    auto& store = h.start();
    Journal journal = openStartupJournal(store);
    h.settle();
    ASSERT_EQ(h.backupNames().size(), 1u);
    const std::vector<std::pair<std::chrono::milliseconds, std::size_t>> steps{
        {10min, 1}, {9min, 1}, {1min, 1}, {1s, 2}, {19min, 2}, {2min, 3}};
    int number = 0;
    for (const auto& [wait, backups] : steps) {
        // settle() moves time on by 1000 ms, so taking that off first makes consecutive writes lie
        // exactly the given wait apart.
        h.clock.advance(wait - 1000ms); // settle() adds the rest
        journal = withTradeAdded(journal, ++number);
        ASSERT_TRUE(store.saveJournal(shared(journal)));
        h.settle();
        EXPECT_EQ(h.backupNames().size(), backups) << number;
    }
}

// Pruning applies to journal-backup- files alone: corrupt copies and foreign files in the same
// folder neither count towards the twenty nor get deleted.
TEST_F(JournalStoreTest, KeepsTheTwentyNewestBackupsAndEveryCorruptCopy)
{
    writeWholeFile(h.dataFolder() / "backups" / "journal-corrupt-2020-01-01-000000.json", "x");
    writeWholeFile(h.dataFolder() / "backups" / "notes.txt", "kept");
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    std::vector<std::string> made;
    for (int i = 0; i < 21; ++i) {
        // One second between backups gives each a name of its own without a number. No scheduled
        // write runs in this test, so the 21 made here are the only backups, and just the first
        // must go.
        h.clock.advance(1s);
        auto name = store.createBackup(journal, "1.11.2");
        ASSERT_TRUE(name.ok()) << name.error();
        made.push_back(*name);
    }
    const auto kept = h.backupNames();
    EXPECT_EQ(kept, std::vector<std::string>(made.begin() + 1, made.end()));
    EXPECT_EQ(h.backupNames("journal-corrupt-").size(), 1u);
    EXPECT_TRUE(h.fileExists("backups/notes.txt"));
    const auto listed = store.listBackups();
    ASSERT_EQ(listed.size(), 20u);
    // listBackups() puts the newest first, the reverse of the order in which they were made.
    EXPECT_EQ(listed.front().name, made.back());
    EXPECT_EQ(listed.front().time, std::chrono::floor<std::chrono::seconds>(h.clock.now()));
    EXPECT_EQ(store.status().lastBackup, h.clock.now());
}

// Names carry the time to the second, so further backups in the same second need a suffix to avoid
// overwriting the first. The suffix is a three-digit number from 100 to 999, and it differs
// between the second and the third.
TEST_F(JournalStoreTest, SecondBackupOfTheSameSecondGetsANumberAndNoTime)
{
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    const auto first = store.createBackup(journal, "1.11.2");
    const auto second = store.createBackup(journal, "1.11.2");
    const auto third = store.createBackup(journal, "1.11.2");
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(*first, "journal-backup-2026-03-02-090000.json");
    const std::regex numbered("journal-backup-2026-03-02-090000-[1-9][0-9][0-9]\\.json");
    EXPECT_TRUE(std::regex_match(*second, numbered)) << *second;
    EXPECT_TRUE(std::regex_match(*third, numbered)) << *third;
    EXPECT_NE(*second, *third);
    for (const auto& entry : store.listBackups()) {
        // Only the plain name yields a time; an entry with a suffix is still listed, but without
        // one.
        EXPECT_EQ(entry.time.has_value(), entry.name == *first) << entry.name;
    }
    EXPECT_EQ(h.backupNames().size(), 3u);
}

// One file operation to break: the operation's name, the path it is called with, and the error
// text that must show up in the status.
struct WriteFault {
    std::string name;
    std::string op;
    std::string path;
    std::string error;
};

class FileWriteFailure : public JournalStoreTest, public ::testing::WithParamInterface<WriteFault>
{
};

// A failed file write must not fail the save: the mirror has the new journal, the status reports
// the error, and the next save that gets written clears it.
TEST_P(FileWriteFailure, SetsTheErrorStatusUntilTheNextSuccessfulWrite)
{
    const auto& c = GetParam();
    auto& store = h.start();
    Journal journal = openStartupJournal(store);
    h.settle();
    const std::string before = h.fileText("journal.json");

    LogCapture log;
    // The final 1 limits the fault to one call, so the second save below can succeed without any
    // reset.
    h.files->fail(c.op, c.path, c.error, 1);
    // Thirty minutes is beyond the twenty that must pass between automatic backups. Without this
    // step the backup_fails case would never reach its fault.
    h.clock.advance(30min); // the write would also take a backup
    journal = withTradeAdded(journal, 1);
    ASSERT_TRUE(store.saveJournal(shared(journal))); // the mirror does not depend on the file
    h.settle();
    EXPECT_EQ(store.status().status, StorageStatus::Error) << c.name;
    EXPECT_NE(store.status().statusError.find(c.error), std::string::npos) << store.status().statusError;
    EXPECT_TRUE(log.contains("Quellmark journal file write failed: ")) << c.name;
    EXPECT_EQ(**h.local().readMirror(), compact(journal));
    // The backup case is left out because its fault hits the making of the backup, not the writing
    // or renaming of the journal file, so the old content need not remain.
    if (c.path != "backups") {
        EXPECT_EQ(h.fileText("journal.json"), before) << c.name; // old file intact
    }
    // In the rename case the temporary file has been written completely by the time of the
    // failure, so the store has to remove it itself.
    EXPECT_FALSE(h.fileExists("journal.tmp.json")) << c.name;

    journal = withTradeAdded(journal, 2);
    ASSERT_TRUE(store.saveJournal(shared(journal)));
    h.settle();
    EXPECT_EQ(store.status().status, StorageStatus::Active) << c.name;
    EXPECT_TRUE(store.status().statusError.empty());
    EXPECT_EQ(compact(readEnvelope(h.fileText("journal.json")).journal), compact(journal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileWriteFailure,
    ::testing::Values(WriteFault{"disk_full", "writeTextFile", "journal.tmp.json", "No space left on device"},
                      WriteFault{"permission_denied", "rename", "journal.tmp.json", "Permission denied"},
                      WriteFault{"backup_fails", "makeFolder", "backups", "Read-only file system"}),
    [](const auto& info) { return info.param.name; });

// The mirror is the copy a save depends on, so its failure refuses the save, raises one alert and
// leaves the earlier journal stored. A full database and any other failure have different texts.
TEST_F(JournalStoreTest, MirrorFailuresRefuseTheSaveWithTheirOwnAlert)
{
    h.localOptions.maxPageCount = 40;
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    h.settle();
    LogCapture log;
    Journal huge = journal;
    // 6 << 20 is 6,291,456 characters. Even at SQLite's largest page size, 65,536 bytes, 40 pages
    // come to 2,621,440 bytes, so this trade cannot fit.
    huge.trades.push_back(makeTrade(1, journal.activeAccountId, std::string(6 << 20, 'x')));
    EXPECT_FALSE(store.saveJournal(shared(huge)));
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_EQ(h.alerts[0].title, "Storage full");
    EXPECT_EQ(h.alerts[0].message,
              "Quellmark could not save because local storage is full. Remove large trade "
              "screenshots or export a backup before adding more data.");
    EXPECT_EQ(h.alerts[0].tone, AlertTone::Destructive);
    EXPECT_TRUE(log.contains("Quellmark save failed: "));
    EXPECT_EQ(h.scheduler.pending(), 0u); // nothing was scheduled for the file
    EXPECT_EQ(**h.local().readMirror(), compact(journal));

    // Another connection holding the database makes any other failure: "Save failed".
    h.stop();
    // The page limit is lifted so that the next failure is not a full database, and a busy timeout
    // of zero makes the save fail at once instead of waiting for the lock.
    h.localOptions = {.maxPageCount = std::nullopt, .busyTimeoutMs = 0, .flushEveryCommit = false};
    auto& again = h.start();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(h.localFile().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock straight away, without writing anything. The store
    // is started before this, so it is the save that meets the lock and not the start.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(again.saveJournal(shared(withTradeAdded(journal, 2))));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(h.alerts.size(), 2u);
    EXPECT_EQ(h.alerts[1].title, "Save failed");
    EXPECT_EQ(h.alerts[1].message,
              "Quellmark could not save your latest change. Please export a backup and try again.");
}

// When no file access can be had, saving and loading still work through the mirror, no file write
// is scheduled, and operations that need the folder report that it is unavailable. The folder must
// not be created either.
TEST_F(JournalStoreTest, WithoutFileAccessRunsOnTheMirrorAlone)
{
    auto& store = h.start(false);
    const Journal journal = openStartupJournal(store);
    const auto status = store.status();
    EXPECT_EQ(status.status, StorageStatus::Browser);
    EXPECT_EQ(status.statusError, "no shell");
    EXPECT_TRUE(status.folderPath.empty());
    EXPECT_EQ(status.lastSaved, kStart);
    EXPECT_EQ(h.scheduler.pending(), 0u);
    EXPECT_EQ(**h.local().readMirror(), compact(journal));

    const auto backup = store.createBackup(journal, "1.11.2");
    ASSERT_FALSE(backup.ok());
    EXPECT_EQ(backup.error(), "File storage is not available in this environment.");
    EXPECT_FALSE(store.safetyBackup(journal, "1.11.2"));
    EXPECT_EQ(store.openDataFolder().error(), "File storage is not available in this environment.");
    EXPECT_TRUE(store.listBackups().empty());
    EXPECT_FALSE(store.storageUsage().available);
    EXPECT_FALSE(std::filesystem::exists(h.dataFolder()));
}

// An error while the backups folder is listed at start is not final: the journal can still be
// opened, and the next successful write sets the status back to Active.
TEST_F(JournalStoreTest, StartupFailureSetsTheErrorStatusAndTheNextWriteRecovers)
{
    LogCapture log;
    h.files->fail("listFolder", "backups", "Input/output error", 1);
    auto& store = h.start();
    EXPECT_EQ(store.status().status, StorageStatus::Error);
    EXPECT_TRUE(log.contains("Quellmark journal storage init failed: "));
    openStartupJournal(store);
    h.settle();
    EXPECT_EQ(store.status().status, StorageStatus::Active);
    EXPECT_TRUE(h.fileExists("journal.json"));
}

// A migration that fails is reported as a boot warning while the status stays Active, unlike a
// failed start or a failed later write. The startup save then goes through the ordinary delayed
// write, which produces the file.
TEST_F(JournalStoreTest, FailedMigrationIsRetriedByTheNextSave)
{
    const Journal old = journalWithTrades(2);
    seedMirror(old, kStart - 1h);
    h.files->fail("rename", "journal.tmp.json", "Permission denied", 1);
    LogCapture log;
    auto& store = h.start();
    EXPECT_EQ(store.status().bootWarning, kMigrationFailed);
    EXPECT_EQ(store.status().bootSource, BootSource::Mirror);
    EXPECT_EQ(store.status().status, StorageStatus::Active);
    EXPECT_TRUE(log.contains("Quellmark migration: "));
    EXPECT_FALSE(h.fileExists("journal.json"));
    const Journal journal = openStartupJournal(store);
    h.settle();
    EXPECT_EQ(compact(readEnvelope(h.fileText("journal.json")).journal), compact(journal));
}

// Stopping drops a write whose wait has not ended, so the file stays behind. Nothing is lost,
// because the save had already reached the mirror with a later time, and the next start brings the
// file up to date.
TEST_F(JournalStoreTest, ExitWritesNothingNewAndTheMirrorWinsAtTheNextStart)
{
    auto& store = h.start();
    Journal journal = openStartupJournal(store);
    h.settle();
    const std::string fileBefore = h.fileText("journal.json");

    h.clock.advance(5s);
    journal = withTradeAdded(journal, 1);
    ASSERT_TRUE(store.saveJournal(shared(journal)));
    h.scheduler.advance(500ms);
    h.stop(); // closed 500 ms after the save
    EXPECT_EQ(h.fileText("journal.json"), fileBefore);

    auto& next = h.start();
    EXPECT_EQ(next.status().bootSource, BootSource::Mirror);
    EXPECT_TRUE(h.backupNames("journal-backup-").size() == 1u); // no pre-adopt backup
    const Journal reloaded = openStartupJournal(next);
    EXPECT_EQ(tradesOf(reloaded), tradesOf(journal));
    h.settle();
    EXPECT_EQ(tradesOf(readEnvelope(h.fileText("journal.json")).journal), tradesOf(journal));
}

// The counterpart of the test before: at 800 ms the wait is over and the write belongs to the
// worker, so stopping has to let it finish. The startup save and this one share that single write.
TEST_F(JournalStoreTest, AWriteAlreadyHandedToTheWorkerFinishesAtExit)
{
    auto& store = h.start();
    Journal journal = openStartupJournal(store);
    journal = withTradeAdded(journal, 1);
    ASSERT_TRUE(store.saveJournal(shared(journal)));
    h.scheduler.advance(800ms); // due: handed to the worker
    h.stop();
    EXPECT_EQ(compact(readEnvelope(h.fileText("journal.json")).journal), compact(journal));
}

// Opening a journal without accounts creates one account. The journal as it was is first written
// to a backup whose version label ends in -premigration, and this happens on opening, without
// waiting for a file write.
TEST_F(JournalStoreTest, PreMigrationJournalGetsASafetyBackup)
{
    // An old single-account journal with a trade: normalisation keeps it aside once.
    Journal old = journalWithTrades(1);
    old.accounts.clear();
    old.activeAccountId.clear();
    // Trades are shared as const objects, so the test edits a copy and puts a new pointer in its
    // place.
    Trade trade = *old.trades[0];
    trade.accountId.reset();
    old.trades[0] = std::make_shared<const Trade>(trade);
    seedFile(envelopeOf(old, kStart - 1h));
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    EXPECT_EQ(journal.accounts.size(), 1u);
    const auto backups = h.backupNames();
    ASSERT_EQ(backups.size(), 1u);
    const std::string text = h.fileText("backups/" + backups[0]);
    EXPECT_EQ(appVersionOf(text), "1.11.2-premigration");
    EXPECT_EQ(compact(readEnvelope(text).journal), compact(old));
}

// A backup is read by plain file name: it needs the journal-backup- prefix and may hold no path
// separator of either kind.
TEST_F(JournalStoreTest, ReadsOnlyBackupFilesByName)
{
    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    const auto name = store.createBackup(journal, "manual");
    ASSERT_TRUE(name.ok());
    writeWholeFile(h.dataFolder() / "backups" / "journal-corrupt-2020-01-01-000000.json", "x");
    // This file really exists outside the backups folder, so the names with ../ are not refused
    // merely because nothing is there.
    writeWholeFile(h.dataFolder() / "journal-backup-outside.json", "x");
    EXPECT_EQ(*store.readBackup(*name), h.fileText("backups/" + *name));
    EXPECT_EQ(appVersionOf(*store.readBackup(*name)), "manual");
    for (const std::string bad :
         {"journal-corrupt-2020-01-01-000000.json", "../journal-backup-outside.json",
          "journal-backup-../../journal-backup-outside.json", "journal-backup-x\\y.json",
          "journal-backup-missing.json", "journal.json"}) {
        EXPECT_FALSE(store.readBackup(bad)) << bad;
    }
}

// Usage adds up the journal, the backups folder and the screenshots. Corrupt copies count as
// backups, here 5 bytes and a count of 2, while the manifest is not part of the total.
TEST_F(JournalStoreTest, ReportsStorageUsage)
{
    auto& store = h.start();
    openStartupJournal(store);
    h.settle();
    writeWholeFile(h.dataFolder() / "backups" / "journal-corrupt-2020-01-01-000000.json", "12345");
    const auto journalBytes = std::filesystem::file_size(h.dataFolder() / "journal.json");
    const auto backupBytes = std::filesystem::file_size(h.dataFolder() / "backups" / h.backupNames()[0]);

    auto usage = store.storageUsage();
    EXPECT_TRUE(usage.available);
    EXPECT_EQ(usage.journalBytes, journalBytes);
    EXPECT_EQ(usage.backupCount, 2u);
    EXPECT_EQ(usage.backupsBytes, backupBytes + 5);
    // A missing screenshots folder counts as readable and empty, which differs from a folder that
    // cannot be listed.
    EXPECT_TRUE(usage.screenshotsReadable); // no folder yet
    EXPECT_EQ(usage.screenshotsBytes, 0u);
    EXPECT_EQ(usage.totalBytes, journalBytes + backupBytes + 5);

    writeWholeFile(h.dataFolder() / "screenshots" / "a.png", "123");
    writeWholeFile(h.dataFolder() / "screenshots" / "b.png", "1234567");
    h.files->fail("fileSize", "screenshots/a.png", "Input/output error"); // read from content
    usage = store.storageUsage();
    EXPECT_EQ(usage.screenshotCount, 2u);
    EXPECT_EQ(usage.screenshotsBytes, 10u);
    // The two screenshots add 3 + 7 = 10 bytes to the 5 of the corrupt copy, hence 15.
    EXPECT_EQ(usage.totalBytes, journalBytes + backupBytes + 15);

    h.files->fail("readFile", "screenshots/a.png", "Input/output error"); // now unknown
    usage = store.storageUsage();
    EXPECT_FALSE(usage.screenshotsBytes);
    // One unknown size makes both the screenshots sum and the total unknown; a partial sum is not
    // reported as if it were complete.
    EXPECT_FALSE(usage.totalBytes);

    h.files->fail("listFolder", "backups", "Permission denied");
    usage = store.storageUsage();
    EXPECT_FALSE(usage.backupsReadable);
    EXPECT_FALSE(usage.backupsBytes);
}

// Builds its own store so that the shell's open call can be replaced by a function that records
// the path.
TEST_F(JournalStoreTest, OpensTheDataFolderThroughTheShell)
{
    std::vector<std::string> opened;
    auto access = std::make_shared<LocalFileAccess>(h.dataFolder(), [&](const std::string& path) {
        opened.push_back(path);
        return Expected<void>();
    });
    // Declared before the store, the scheduler is destroyed after it, so the store's reference
    // stays valid to the end.
    ManualScheduler scheduler(h.clock);
    JournalStore store(h.local(), h.clock, scheduler, [&] {
        return Expected<std::shared_ptr<FileAccess>>(std::shared_ptr<FileAccess>(access));
    });
    store.initialise();
    EXPECT_TRUE(store.openDataFolder().ok());
    ASSERT_EQ(opened.size(), 1u);
    // The shell is given the canonical path, with links resolved, whereas the status shows the
    // folder as it was configured.
    EXPECT_EQ(std::filesystem::path(opened[0]), std::filesystem::canonical(h.dataFolder()));
    EXPECT_EQ(store.status().folderPath, h.dataFolder().string());
}

} // namespace
} // namespace qm
