// A journal that was read is never replaced by one that was not derived from it: a start-up that
// fails after reading the file, a file that cannot be moved aside, records hidden by one junk
// element, and a backup dated in the future.
#include "store/envelope.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm {
namespace {

using namespace qm::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string envelopeOf(const Journal& journal)
{
    return buildEnvelope({"1.11.2", "2025-01-01T00:00:00.000Z", "2026-03-01T00:00:00.000Z"}, journal, {});
}

std::size_t tradesIn(const std::string& fileText)
{
    auto file = unwrapJournalFile(fileText);
    EXPECT_TRUE(file.ok());
    const DecodedJournal decoded = decodeJournalRaw(file->journalText());
    EXPECT_TRUE(decoded.journal) << decoded.error;
    return decoded.journal ? decoded.journal->trades.size() : 0;
}

struct BrokenBackupsCase {
    std::string name;
    bool symlinkOut; // else a regular file named "backups"
};

class BrokenBackupsFolder : public ::testing::TestWithParam<BrokenBackupsCase>
{
};

TEST_P(BrokenBackupsFolder, OpensOnTheFileAndWritesNothingOverItUntilTheFolderWorks)
{
    StoreHarness h;
    const std::string text = envelopeOf(journalWithTrades(10));
    fs::create_directories(h.dataFolder());
    writeWholeFile(h.dataFolder() / "journal.json", text);
    if (GetParam().symlinkOut) {
        fs::create_directories(h.scratch / "elsewhere");
        fs::create_directory_symlink(h.scratch / "elsewhere", h.dataFolder() / "backups");
    } else {
        writeWholeFile(h.dataFolder() / "backups", "not a folder");
    }

    auto& store = h.start();
    Journal journal = openStartupJournal(store);
    EXPECT_EQ(journal.trades.size(), 10u);
    EXPECT_EQ(store.status().status, StorageStatus::Error);
    EXPECT_FALSE(store.status().statusError.empty());
    EXPECT_NE(store.status().bootWarning.find("could not use its data folder"), std::string::npos);

    h.settle();
    ASSERT_TRUE(store.saveJournal(shared(withTradeAdded(journal, 11))));
    h.settle();
    EXPECT_EQ(h.fileText("journal.json"), text); // untouched
    EXPECT_EQ(store.status().status, StorageStatus::Error);

    // Once the folder works, the next write goes through with the trader's journal.
    fs::remove(h.dataFolder() / "backups");
    journal = withTradeAdded(withTradeAdded(journal, 11), 12);
    ASSERT_TRUE(store.saveJournal(shared(journal)));
    h.settle();
    EXPECT_EQ(tradesIn(h.fileText("journal.json")), 12u);
    EXPECT_EQ(store.status().status, StorageStatus::Active);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenBackupsFolder,
                         ::testing::Values(BrokenBackupsCase{"regular_file", false},
                                           BrokenBackupsCase{"symlink_out_of_the_folder", true}),
                         [](const auto& info) { return info.param.name; });

TEST(StartupSafety, UnreadableFileThatCannotBeMovedAsideIsLeftInPlace)
{
    StoreHarness h;
    const std::string full = envelopeOf(journalWithTrades(10));
    const std::string truncated = full.substr(0, full.size() / 2);
    fs::create_directories(h.dataFolder());
    writeWholeFile(h.dataFolder() / "journal.json", truncated);
    h.files->fail("rename", "journal.json", "Permission denied");

    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    EXPECT_TRUE(journal.trades.empty());
    EXPECT_NE(store.status().bootWarning.find("could not be moved to backups"), std::string::npos);
    EXPECT_EQ(store.status().status, StorageStatus::Error);
    ASSERT_TRUE(store.saveJournal(shared(withTradeAdded(journal, 1))));
    h.settle();
    EXPECT_EQ(h.fileText("journal.json"), truncated);
    EXPECT_TRUE(h.backupNames("journal-corrupt-").empty());

    // When it can be moved at last, it is, and only then is a new file written.
    h.files->clearFaults();
    ASSERT_TRUE(store.saveJournal(shared(withTradeAdded(journal, 2))));
    h.settle();
    ASSERT_EQ(h.backupNames("journal-corrupt-").size(), 1u);
    EXPECT_EQ(h.fileText("backups/" + h.backupNames("journal-corrupt-")[0]), truncated);
    EXPECT_EQ(tradesIn(h.fileText("journal.json")), 1u);
}

TEST(StartupSafety, JunkElementsAreDroppedOneByOneAfterACopyOfTheFileAsRead)
{
    StoreHarness h;
    const Journal original = journalWithTrades(3);
    std::string text = envelopeOf(original);
    // A trailing null in trades and a number among the accounts.
    const auto tradesEnd = text.find("\n    ]", text.find("\"trades\": ["));
    ASSERT_NE(tradesEnd, std::string::npos);
    text.insert(tradesEnd, ",\n      null");
    const auto accountsStart = text.find("\"accounts\": [") + std::string_view("\"accounts\": [").size();
    text.insert(accountsStart, "\n      42,");
    fs::create_directories(h.dataFolder());
    writeWholeFile(h.dataFolder() / "journal.json", text);

    auto& store = h.start();
    const Journal journal = openStartupJournal(store);
    EXPECT_EQ(journal.trades.size(), 3u);
    ASSERT_EQ(journal.accounts.size(), 1u);
    EXPECT_EQ(journal.accounts.front().id, original.accounts.front().id); // trades keep their account
    for (const TradePtr& trade : journal.trades) {
        EXPECT_EQ(trade->accountId, original.accounts.front().id);
    }
    const std::string warning = store.status().bootWarning;
    EXPECT_NE(warning.find("accounts[0] (42)"), std::string::npos) << warning;
    EXPECT_NE(warning.find("trades[3] (null)"), std::string::npos) << warning;

    // The copy of the file as read exists before anything without the junk is written.
    const auto copies = h.backupNames();
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy = h.fileText("backups/" + copies[0]);
    EXPECT_NE(copy.find("-premigration"), std::string::npos);
    EXPECT_NE(copy.find("null"), std::string::npos);
    EXPECT_NE(copy.find("42"), std::string::npos);
    EXPECT_EQ(h.fileText("journal.json"), text);

    h.settle();
    EXPECT_EQ(tradesIn(h.fileText("journal.json")), 3u);
    auto written = unwrapJournalFile(h.fileText("journal.json"));
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(decodeJournalRaw(written->journalText()).dropped.empty());
}

TEST(StartupSafety, BackupDatedInTheFutureDoesNotStopAutomaticBackups)
{
    StoreHarness h;
    fs::create_directories(h.dataFolder() / "backups");
    writeWholeFile(h.dataFolder() / "backups" / "journal-backup-2031-01-01-000000.json",
                   envelopeOf(journalWithTrades(1)));

    auto& store = h.start();
    EXPECT_FALSE(store.status().lastBackup);
    openStartupJournal(store);
    h.settle();
    EXPECT_EQ(h.backupNames().size(), 2u);
    EXPECT_EQ(store.status().lastBackup, kStart + 800ms);

    // A last backup that lies ahead of the clock (set back since) counts as none as well.
    h.clock.set(kStart - 24h);
    ASSERT_TRUE(store.saveJournal(shared(journalWithTrades(2, kStart - 24h))));
    h.settle();
    EXPECT_EQ(h.backupNames().size(), 3u);
}

} // namespace
} // namespace qm
