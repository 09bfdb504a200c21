/*
 * Takes documents through a restore: the text is recognised, a question is worded from its
 * contents, and after a yes the embedded images and a safety backup are written. Small helpers
 * turn journals into document text, and the fixture shares one started store between the code
 * under test and the checks on its data folder. The tests then look at the returned outcome, at
 * the request handed to the callback and at the files left on disk. Automatic backups take the
 * same road, with the text read from the backups folder instead of passed in.
 */
#include "store/restore.h"

#include "store/backup_export.h"
#include "store/screenshot_store.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::StoreHarness;
using namespace std::chrono;

// The expected messages show this as 3/2/2026, 9:00:00 AM, so the hour must come out unshifted
// from the UTC text.
const std::string kSaved = "2026-03-02T09:00:00.000Z";
// Starts with a space because it is appended straight after the last sentence of a message. It
// belongs to contexts built with active set; without that flag the message ends in different
// advice.
const std::string kActiveTail = " A backup of your current data will be saved to the backups folder first.";

// The label lands in the header's version field and is what the cases vary: 1.9.4 shows up as "app
// 1.9.4", while pre-adopt leaves that part out. One time text fills both remaining header fields.
std::string envelopeOf(const Journal& journal, const std::string& label)
{
    return buildEnvelope(EnvelopeHeader{label, kSaved, kSaved}, journal, {});
}

// Trades are shared as pointers to const, so a change is made on a copy that gets a new pointer.
// Other journals holding the old pointer keep the trade as it was.
TradePtr edited(const TradePtr& trade, const std::function<void(Trade&)>& change)
{
    Trade t = *trade;
    change(t);
    return std::make_shared<const Trade>(std::move(t));
}

// GoogleTest builds a new fixture for each test, so files and backups made by one test are not
// seen by the next.
class RestoreTest : public ::testing::Test
{
protected:
    // Fixes the running version at 1.11.2, which is what decides the version notes: 1.9.4 counts
    // as older, 1.12.0-beta as newer, and 1.11.9 gets no note at all.
    Recognised recognise(std::string text, bool active = true)
    {
        return recogniseRestoreText(std::move(text), RestoreContext{"1.11.2", active}, test::kStart);
    }

    // Declaration order matters here: start() has to run on a built harness, and the screenshot
    // store takes the store that start() returned. Destruction goes the other way, so the harness
    // goes last.
    StoreHarness harness;
    JournalStore& store = harness.start();
    ScreenshotStore shots{store};
};

// The document is a function, so its text is built when the loop reaches the case. The lambdas
// hold references to the test's local journals, which therefore have to outlive the table.
struct DescribeCase {
    std::string name;
    std::function<std::string()> document;
    std::string message;
};

// Compares whole messages, so the order of the parts, the plural forms and the notes are all
// pinned down. A change to any wording has to be made here too.
TEST_F(RestoreTest, DescribesEachKindOfDocument)
{
    const Journal two = test::journalWithTrades(2);
    // Without trades the message still names the account, says "no trades" in place of a date, and
    // adds a closing note.
    Journal none = test::journalWithTrades(0);
    Journal accounts = test::journalWithTrades(1);
    // A copy with a new id is enough to make two accounts; the message then gives their number
    // instead of a name.
    Account second = accounts.accounts.front();
    second.id = "acct_second";
    accounts.accounts.push_back(second);
    Journal blankName = test::journalWithTrades(1);
    // The name is blanked both in the account list and in the single account field, so neither can
    // supply one. Spaces count as no name, which gives "Unnamed account".
    blankName.accounts.front().name = "  ";
    blankName.account.name = "  ";
    // The closing time moves the last trade from 3/2/2026 to 3/4/2026. The file name without an
    // embedded image is what brings up the note about the local screenshots folder.
    blankName.trades[0] = edited(blankName.trades[0], [](Trade& t) {
        t.closedAt = "2026-03-04T20:30:00.000Z";
        t.exitPrice = 18010;
        t.screenshotFile = "trade_1.png";
    });

    // The bytes C2 B7 are the UTF-8 middle dot between the parts. The legacy text has no envelope,
    // so it shows neither a saved time nor a version; the pre-adopt one shows the time alone.
    // Notes stand between the replace warning and the tail, with the version note ahead of the one
    // about missing trades.
    const std::vector<DescribeCase> cases{
        {"legacy", [&] { return encodeJournal(two, JsonStyle::Compact); },
         "This legacy journal file contains: 2 trades \xC2\xB7 account \"Main Trading Account\" \xC2\xB7 "
         "last "
         "trade 3/2/2026. Restoring will replace your current local Quellmark data." +
             kActiveTail},
        {"pre-adopt", [&] { return envelopeOf(two, "pre-adopt"); },
         "This Quellmark backup contains: 2 trades \xC2\xB7 account \"Main Trading Account\" \xC2\xB7 last "
         "trade "
         "3/2/2026 \xC2\xB7 saved 3/2/2026, 9:00:00 AM. Restoring will replace your current local Quellmark "
         "data." +
             kActiveTail},
        {"older", [&] { return envelopeOf(none, "1.9.4"); },
         "This Quellmark backup contains: 0 trades \xC2\xB7 account \"Main Trading Account\" \xC2\xB7 no "
         "trades "
         "\xC2\xB7 saved 3/2/2026, 9:00:00 AM \xC2\xB7 app 1.9.4. Restoring will replace your current local "
         "Quellmark data. Note: This backup came from an older app version; it will be upgraded on restore. "
         "This "
         "backup contains no trades." +
             kActiveTail},
        {"newer", [&] { return envelopeOf(accounts, "1.12.0-beta"); },
         "This Quellmark backup contains: 1 trade \xC2\xB7 2 accounts \xC2\xB7 last trade 3/2/2026 \xC2\xB7 "
         "saved "
         "3/2/2026, 9:00:00 AM \xC2\xB7 app 1.12.0-beta. Restoring will replace your current local Quellmark "
         "data. "
         "Note: This backup came from a newer app version; some newer details may not display in this "
         "version." +
             kActiveTail},
        {"unnamed", [&] { return envelopeOf(blankName, "1.11.9"); },
         "This Quellmark backup contains: 1 trade \xC2\xB7 account \"Unnamed account\" \xC2\xB7 last trade "
         "3/4/2026 \xC2\xB7 saved 3/2/2026, 9:00:00 AM \xC2\xB7 app 1.11.9. Restoring will replace your "
         "current "
         "local Quellmark data. Note: No screenshots are embedded in this file; trades will look for images "
         "in the "
         "local screenshots folder." +
             kActiveTail},
    };
    for (const DescribeCase& c : cases) {
        const Recognised recognised = recognise(c.document());
        // Stops the test here, because the plan is dereferenced next; the recognition error is
        // printed to tell why there was none.
        ASSERT_TRUE(recognised.plan) << c.name << ": " << recognised.error;
        const ConfirmRequest& confirm = recognised.plan->confirm;
        EXPECT_EQ(confirm.message, c.message) << c.name;
        EXPECT_EQ(confirm.title, "Restore this backup?");
        EXPECT_EQ(confirm.confirmLabel, "Restore Backup");
        EXPECT_EQ(confirm.cancelLabel, "Cancel");
        EXPECT_EQ(confirm.tone, AlertTone::Warning);
    }

    const Recognised inactive = recognise(encodeJournal(two, JsonStyle::Compact), false);
    ASSERT_TRUE(inactive.plan);
    // The match begins with the end of the warning sentence, which shows that the advice follows
    // it directly with no note in between.
    EXPECT_TRUE(inactive.plan->confirm.message.ends_with(
        "data. Download a backup first if you want to keep your current data."));
}

// Separates two failures: text that does not parse as JSON, and JSON that parses but holds no
// journal. In both the callback stays uncalled.
TEST_F(RestoreTest, DocumentsThatAreNotJournalsNeverReachTheQuestion)
{
    // The second text lacks its closing brace, so it fails as JSON before its shape matters.
    // Further down, an app name and a screenshots map do not help when the journal itself is an
    // array, and a plan without any fields is enough to refuse an otherwise plausible journal.
    const std::vector<std::pair<std::string, std::string_view>> cases{
        {"not json at all", kRestoreNotJson},
        {"{\"journal\": {}", kRestoreNotJson},
        {"", kRestoreNotJson},
        {"{}", kRestoreNotABackup},
        {"[]", kRestoreNotABackup},
        {"42", kRestoreNotABackup},
        {"{\"journal\": {\"version\": 2, \"trades\": [], \"plans\": [{}]}}", kRestoreNotABackup},
        {"{\"app\": \"Quellmark\", \"journal\": [], \"screenshots\": {\"a.png\": "
         "\"data:image/png;base64,AA==\"}}",
         kRestoreNotABackup},
    };
    for (const auto& [text, error] : cases) {
        // The callback answers yes after recording the failure, so a wrongly asked question would
        // also go on to trip the checks on the outcome and the disk.
        const RestoreOutcome outcome = restoreFromText(
            text, test::journalWithTrades(0), store, &shots,
            [](const ConfirmRequest&) {
                ADD_FAILURE() << "asked about a document that is not a journal";
                return true;
            },
            test::kStart);
        EXPECT_FALSE(outcome.asked) << text;
        EXPECT_FALSE(outcome.applied) << text;
        EXPECT_EQ(outcome.error, error) << text;
    }
    // Neither a backup nor even the screenshots folder may exist, so recognition has to come
    // before the first write.
    EXPECT_TRUE(harness.backupNames().empty());
    EXPECT_FALSE(harness.fileExists("screenshots"));
}

// The image goes from disk into the backup text and back to disk, next to entries a restore has to
// skip. Skipped entries do not make the restore fail.
TEST_F(RestoreTest, FullBackupRoundTripWritesOnlySafeImages)
{
    test::writeWholeFile(harness.dataFolder() / "screenshots" / "trade_1.png", "PNG1");
    Journal journal = test::journalWithTrades(1);
    journal.trades[0] = edited(journal.trades[0], [](Trade& t) { t.screenshotFile = "trade_1.png"; });
    std::string text =
        buildFullBackup(journal, BackupExportInput{"1.11.2", kSaved, {}, test::kStart}, &shots).text;
    // With the original gone, a trade_1.png found after the restore can only have come from the
    // backup text.
    std::filesystem::remove(harness.dataFolder() / "screenshots" / "trade_1.png");

    // Add entries that must not be written: a path, a parent reference, a bad extension, a
    // non-text value; and one more good one.
    const std::string extra = "\"../evil.png\": \"data:image/png;base64,RVZJTA==\",\n"
                              "    \"sub/x.png\": \"data:image/png;base64,RVZJTA==\",\n"
                              "    \"..\\\\y.png\": \"data:image/png;base64,RVZJTA==\",\n"
                              "    \"run.exe\": \"data:image/png;base64,RVZJTA==\",\n"
                              "    \"numbers.png\": 5,\n"
                              "    \"chart-2.JPG\": \"data:image/jpeg;base64,RVZJTA==\",\n"
                              "    \"chart_3.jpeg\": \"data:image/jpeg;base64,R09PRA==\",\n"
                              "    ";
    // The search includes the start of the data URL, so it finds the entry in the screenshots map
    // and not the trade's own reference to the same name. Each added entry ends with a comma,
    // which keeps the JSON valid in front of the existing one.
    text.insert(text.find("\"trade_1.png\": \"data:"), extra);

    // Four trades against one in the backup, so the safety copy cannot be mistaken for the
    // restored journal.
    const Journal current = test::journalWithTrades(4);
    ConfirmRequest asked;
    const RestoreOutcome outcome = restoreFromText(
        text, current, store, &shots,
        [&](const ConfirmRequest& request) {
            asked = request;
            return true;
        },
        test::kStart + minutes(1));
    ASSERT_TRUE(outcome.applied) << outcome.error;
    // The 8 is the real image plus seven added entries: the question counts what the file
    // contains, before names and values are checked.
    EXPECT_TRUE(
        asked.message.starts_with("This full backup with embedded screenshots contains: 1 trade \xC2\xB7 "
                                  "account \"Main Trading Account\" \xC2\xB7 8 screenshots \xC2\xB7 "));
    EXPECT_EQ(outcome.applied->journal, journal);
    // The two are trade_1.png and chart_3.jpeg. The name chart-2.JPG is refused for its upper-case
    // extension.
    EXPECT_EQ(outcome.applied->imagesWritten, 2);
    EXPECT_EQ(harness.fileText("screenshots/trade_1.png"), "PNG1");
    EXPECT_EQ(harness.fileText("screenshots/chart_3.jpeg"), "GOOD");
    EXPECT_EQ(test::snapshot(harness.dataFolder() / "screenshots").size(), 2u);
    // Had the parent reference been followed, the file would have landed here, one level above the
    // screenshots folder.
    EXPECT_FALSE(std::filesystem::exists(harness.dataFolder() / "evil.png"));

    // The safety backup holds the journal that was current, labelled with the version.
    ASSERT_TRUE(outcome.applied->safetyBackupName);
    const std::string safety = harness.fileText("backups/" + *outcome.applied->safetyBackupName);
    EXPECT_NE(safety.find("\"appVersion\": \"1.11.2\""), std::string::npos);
    const auto unwrapped = unwrapJournalFile(safety);
    ASSERT_TRUE(unwrapped);
    // Reads the backup back through the envelope and the decoder, so the comparison covers the
    // journal's contents and not the layout of the text.
    EXPECT_EQ(*decodeJournalRaw(unwrapped->journalText()).journal, current);
}

// A refusal is not an error: the outcome says the question was asked, nothing was applied, and no
// safety backup was made, so that backup has to wait for the yes.
TEST_F(RestoreTest, NothingHappensWhenTheTraderSaysNo)
{
    const Journal journal = test::journalWithTrades(1);
    const RestoreOutcome outcome = restoreFromText(
        envelopeOf(journal, "1.11.2"), journal, store, &shots, [](const ConfirmRequest&) { return false; },
        test::kStart);
    EXPECT_TRUE(outcome.asked);
    EXPECT_FALSE(outcome.applied);
    EXPECT_TRUE(harness.backupNames().empty());
}

// Mixes two backups made by the store with two files written by hand, to show that listing
// tolerates contents a restore would refuse.
TEST_F(RestoreTest, AutomaticBackupsAreCountedAndRestored)
{
    const Journal journal = test::journalWithTrades(3);
    ASSERT_TRUE(store.createBackup(journal, "1.11.2"));
    // Moves the clock on so that the second backup is the later one; the list below is expected
    // with the latest first.
    harness.clock.advance(seconds(2));
    ASSERT_TRUE(store.createBackup(test::journalWithTrades(0), "pre-adopt"));
    test::writeWholeFile(harness.dataFolder() / "backups" / "journal-backup-2026-03-02-120000.json",
                         "{broken");
    // Valid JSON whose trades are bare numbers. The listing still reports 2, so it goes by the
    // array's length and does not decode the trades.
    test::writeWholeFile(harness.dataFolder() / "backups" / "journal-backup-2026-03-02-120001.json",
                         "{\"account\": {}, \"trades\": [1, 2]}");

    const std::vector<AutomaticBackup> list = listAutomaticBackups(store);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "journal-backup-2026-03-02-120001.json");
    EXPECT_TRUE(list[0].readable);
    EXPECT_EQ(list[0].tradeCount, 2u);
    EXPECT_EQ(list[0].accountCount, 1u); // a single `account`
    // A broken file stays in the list, marked unreadable, instead of being left out.
    EXPECT_FALSE(list[1].readable);
    EXPECT_EQ(list[2].tradeCount, 0u);
    EXPECT_EQ(list[3].tradeCount, 3u);
    EXPECT_EQ(list[3].accountCount, 1u);

    // Shared by the three failing restores below, each of which has to give its error before
    // asking.
    const auto noQuestion = [](const ConfirmRequest&) {
        ADD_FAILURE() << "asked";
        return false;
    };
    EXPECT_EQ(
        restoreFromAutomaticBackup(list[1].name, journal, store, &shots, noQuestion, test::kStart).error,
        kRestoreBackupNotJson);
    EXPECT_EQ(restoreFromAutomaticBackup("journal-backup-missing.json", journal, store, &shots, noQuestion,
                                         test::kStart)
                  .error,
              kRestoreUnreadableBackup);
    // A name that leads out of the backups folder gets the same error as a missing file.
    EXPECT_EQ(
        restoreFromAutomaticBackup("../journal.json", journal, store, &shots, noQuestion, test::kStart).error,
        kRestoreUnreadableBackup);

    std::string message;
    const RestoreOutcome outcome = restoreFromAutomaticBackup(
        list[2].name, journal, store, &shots,
        [&](const ConfirmRequest& request) {
            message = request.message;
            return true;
        },
        test::kStart);
    ASSERT_TRUE(outcome.applied);
    EXPECT_TRUE(outcome.applied->journal.trades.empty());
    EXPECT_EQ(message.find("app "), std::string::npos); // "pre-adopt" is no version
    // Compares two positions: a version note ahead of the one about trades would make the first
    // position smaller.
    EXPECT_EQ(message.find("Note:"), message.find("Note: This backup contains no trades."));
}

// This rule is stricter than isSafeImageName, which accepts a second dot as in a.b.jpg; here one
// plain stem and one known lower-case extension are required.
TEST(RestoreNames, OnlyPlainImageNames)
{
    for (const char* name : {"trade_1.png", "a-b.jpg", "X.jpeg", "x.webp", "x.gif", "x.bmp"}) {
        EXPECT_TRUE(isRestorableImageName(name)) << name;
    }
    // Covers an empty stem, a second dot, both kinds of path separator, an upper-case extension, a
    // trailing space, an unlisted type and a letter outside ASCII.
    for (const char* name : {"", ".png", "a.b.png", "a/b.png", "a\\b.png", "..png", "a.PNG", "a.png ",
                             "a.svg", "caf\xC3\xA9.png"}) {
        EXPECT_FALSE(isRestorableImageName(name)) << name;
    }
}

} // namespace
} // namespace qm
