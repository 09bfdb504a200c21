/*
 * Checks the texts and verdicts shown for data upkeep: backup age, file sizes, storage warnings,
 * the typed reset word, backup lists and the stored review reminder settings. Most tests pass
 * plain values to free functions and compare exact strings, so a change of wording fails here. The
 * two reset tests go further: they start a JournalStore through StoreHarness, call prepareReset,
 * and look at the safety backup it leaves or the error it hands back.
 */
#include "store/data_health.h"

#include "store/restore.h"
#include "store/review_reminders.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::StoreHarness;
using namespace std::chrono;

// The age is compared to the millisecond, not by calendar day: 8 days less 1 ms is still Good,
// exactly 8 days is Old. A missing backup has its own state and does not count as Old.
TEST(DataHealth, ABackupTurnsOldAtEightDaysNotSeven)
{
    const Instant backup = test::kStart;
    EXPECT_EQ(backupHealth(std::nullopt, backup), BackupHealth::None);
    EXPECT_EQ(backupHealth(backup, backup + days(7)), BackupHealth::Good);
    EXPECT_EQ(backupHealth(backup, backup + days(8) - milliseconds(1)), BackupHealth::Good);
    EXPECT_EQ(backupHealth(backup, backup + days(8)), BackupHealth::Old);
    EXPECT_EQ(backupHealthText(BackupHealth::Good), "Good - a recent local backup exists.");
    EXPECT_EQ(backupHealthText(BackupHealth::Old), "Last backup is over a week old.");
    EXPECT_EQ(backupHealthText(BackupHealth::None), "No backup yet - create one below.");
}

// Both texts count in units of 1024 but round differently below 1 MB. For 1536 bytes the estimate
// keeps a decimal (1.5 KB) while the storage text shows whole kilobytes (2 KB), with 1 KB as its
// result even for 0 bytes.
TEST(DataHealth, SizeTexts)
{
    struct Case {
        std::optional<std::uint64_t> bytes;
        const char* estimated;
        const char* storage;
    };
    // The unit is picked from the byte count before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in kilobytes and reads 1024.0 KB.
    const Case cases[] = {
        {std::nullopt, "-", "Unknown"},     {0, "0.0 KB", "1 KB"},           {100, "0.1 KB", "1 KB"},
        {1536, "1.5 KB", "2 KB"},           {1048575, "1024.0 KB", "1024 KB"}, {1048576, "1.0 MB", "1.0 MB"},
        {471859200, "450.0 MB", "450.0 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimatedSizeText(c.bytes), c.estimated);
        EXPECT_EQ(storageSizeText(c.bytes), c.storage);
    }
}

TEST(DataHealth, StorageCheckLinesWarnAboveTheirThresholds)
{
    // The result holds four lines of facts, then the warnings, then a closing note. Here one
    // folder is over its limit, so 4 + 1 + 1 gives the 6 lines.
    StorageUsage usage;
    usage.available = true;
    usage.journalBytes = kLargeJournalBytes;
    usage.backupsReadable = true;
    usage.backupCount = 1;
    usage.backupsBytes = kLargeBackupsBytes + 1;
    usage.screenshotsReadable = false;
    usage.totalBytes = std::nullopt;
    const std::vector<StorageLine> lines = storageCheckLines(usage, "3/2/2026, 9:00:00 AM", "");
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0].text, "Journal file: 10.0 MB \xC2\xB7 Last saved: 3/2/2026, 9:00:00 AM");
    // An empty last-backup text turns into "not yet", while an empty last-saved text turns into
    // "-" further down.
    EXPECT_EQ(lines[1].text, "Automatic backups: 1 file \xC2\xB7 500.0 MB \xC2\xB7 Last backup: not yet");
    EXPECT_EQ(lines[2].text, "Screenshots: Could not read folder");
    EXPECT_EQ(lines[2].amberPart, "Could not read folder");
    EXPECT_EQ(lines[3].text, "Estimated data folder total: Unknown");
    // The journal at exactly 10 MiB is not large; the backups one byte above 500 MiB are.
    EXPECT_EQ(lines[4].text, "Large backups folder. Older automatic backups rotate out over time.");
    EXPECT_TRUE(lines[4].warning);
    EXPECT_TRUE(lines[5].text.starts_with("Local files, local backups, user-controlled."));

    // The backups size is still over its limit from the first call. The indexes pin the order: the
    // journal warning leads and the screenshots warning follows directly.
    usage.journalBytes = kLargeJournalBytes + 1;
    usage.screenshotsReadable = true;
    usage.screenshotCount = 2;
    usage.screenshotsBytes = kLargeScreenshotsBytes + 1;
    const std::vector<StorageLine> large = storageCheckLines(usage, "", "");
    EXPECT_EQ(large[0].text, "Journal file: 10.0 MB \xC2\xB7 Last saved: -");
    EXPECT_EQ(large[2].text, "Screenshots: 2 files \xC2\xB7 250.0 MB");
    EXPECT_EQ(large[4].text, "Large journal file. Backups may take longer to export or restore.");
    EXPECT_EQ(large[5].text, "Large screenshots folder. Consider moving unused screenshots to screenshots_unused.");
}

// Spaces and tabs around the word are ignored, but case and inner characters must match exactly.
// An empty input keeps the reset locked.
TEST(DataHealth, ResetWordAndDownloadToast)
{
    for (const char* typed : {"RESET", "  RESET  ", "\tRESET"}) {
        EXPECT_TRUE(resetUnlocked(typed)) << typed;
    }
    for (const char* typed : {"reset", "RESET!", "RESETS", "RE SET", ""}) {
        EXPECT_FALSE(resetUnlocked(typed)) << typed;
    }
    // The limit itself still counts as a normal size; one character more adds the size and the
    // hint.
    EXPECT_EQ(backupDownloadedToast(kLargeBackupChars), "Backup downloaded.");
    EXPECT_EQ(backupDownloadedToast(kLargeBackupChars + 1),
              "Backup downloaded (50 MB). Large backups may take longer to export or restore.");
}

TEST(DataHealth, AutomaticBackupLines)
{
    // Without a time the title falls back to the file name, and an unreadable backup shows no
    // counts, so its zeros never appear as "0 trades".
    AutomaticBackup unreadable{"journal-backup-2026-03-02-090000-1.json", std::nullopt, false, 0, 0};
    EXPECT_EQ(automaticBackupTitle(unreadable), "journal-backup-2026-03-02-090000-1.json");
    EXPECT_EQ(automaticBackupContents(unreadable), "unreadable");
    AutomaticBackup one{"b.json", test::kStart, true, 1, 1};
    EXPECT_EQ(automaticBackupContents(one), "1 trade \xC2\xB7 1 account");
    AutomaticBackup many{"c.json", test::kStart, true, 12, 3};
    EXPECT_EQ(automaticBackupContents(many), "12 trades \xC2\xB7 3 accounts");
}

// The journal to save is the one passed in, not read back by the caller: its 3 trades must turn up
// in the listed backup, while the replacement journal starts with none.
TEST(DataHealth, AResetWritesAPreResetBackupOfTheJournalItReplaces)
{
    StoreHarness harness;
    JournalStore& store = harness.start();
    const Journal current = test::journalWithTrades(3);
    const ResetPreparation prep = prepareReset(store, current, test::kStart);
    // Stops the test here on failure, since the lines below dereference the new journal.
    ASSERT_TRUE(prep.fresh) << prep.error;
    EXPECT_TRUE(prep.fresh->trades.empty());
    const std::optional<std::string> text = store.readBackup(prep.backupName);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"pre-reset\""), std::string::npos);
    bool listed = false;
    for (const AutomaticBackup& backup : listAutomaticBackups(store)) {
        if (backup.name == prep.backupName) {
            listed = true;
            EXPECT_EQ(backup.tradeCount, 3U);
        }
    }
    EXPECT_TRUE(listed);
}

// The backup is a precondition of the reset. If its folder cannot be made, no fresh journal is
// returned, so a caller has nothing to replace the current one with.
TEST(DataHealth, NoResetWhenTheSafetyBackupCannotBeWritten)
{
    StoreHarness harness;
    JournalStore& store = harness.start();
    // Set after start(), so the store opens normally and the fault meets the reset.
    harness.files->fail("makeFolder", "backups", "disk is read-only");
    const ResetPreparation prep = prepareReset(store, test::journalWithTrades(1), test::kStart);
    EXPECT_FALSE(prep.fresh);
    EXPECT_EQ(prep.error, "disk is read-only");
    EXPECT_EQ(resetStoppedMessage(prep.error),
              "Quellmark could not save a safety backup of your current journal, so nothing was reset. " + prep.error);
}

// Fields are judged one by one, so a bad value costs that field its stored setting and leaves its
// neighbours alone.
TEST(ReviewReminders, EachFieldIsTakenOnlyWithItsType)
{
    const ReviewReminders defaults;
    struct Case {
        std::optional<std::string> stored;
        ReviewReminders expected;
    };
    // The defaults are both reminders on and a goal of 4 weeks, as the partial cases show:
    // {"weeklyEnabled":false,"streakGoalWeeks":0} gives {false, true, 4}, because a goal of 0 is
    // refused just like -2 or the string "8". Unknown keys are skipped.
    const Case cases[] = {
        {std::nullopt, defaults},
        {"not json", defaults},
        {"[1,2]", defaults},
        {R"({"weeklyEnabled":false,"monthlyEnabled":false,"streakGoalWeeks":8})", {false, false, 8}},
        {R"({"weeklyEnabled":"no","monthlyEnabled":0,"streakGoalWeeks":"8"})", defaults},
        {R"({"weeklyEnabled":false,"streakGoalWeeks":0})", {false, true, 4}},
        {R"({"streakGoalWeeks":-2,"other":[1,{"a":2}]})", defaults},
        {R"({"streakGoalWeeks":12})", {true, true, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseReviewReminders(c.stored), c.expected) << c.stored.value_or("<none>");
    }
    const ReviewReminders written{false, true, 2};
    EXPECT_EQ(encodeReviewReminders(written), R"({"weeklyEnabled":false,"monthlyEnabled":true,"streakGoalWeeks":2})");
    EXPECT_EQ(parseReviewReminders(encodeReviewReminders(written)), written);
}

} // namespace
} // namespace qm
