/*
 * Builds full backups in memory and compares their text with the store's own envelope and with
 * literal JSON. The first test takes images from a running store and decodes the journal out of
 * the result again; the second leaves out the image store, the stored creation time and the
 * accounts, to fix what is written in their place.
 */
#include "store/backup_export.h"

#include "store/screenshot_store.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::StoreHarness;

// Journals share their trades as pointers to const, so a changed trade is a copy under a new
// pointer and other holders of the old one see no difference.
TradePtr withFile(TradePtr trade, std::string file)
{
    Trade t = *trade;
    t.screenshotFile = std::move(file);
    return std::make_shared<const Trade>(std::move(t));
}

// Field names of the document's top level (and of exportMeta), in written order.
std::vector<std::string> keysAtDepth(const std::string& text, std::size_t indent)
{
    std::vector<std::string> keys;
    // A line break, exactly indent spaces and a quote: a deeper line has a space where the quote
    // should be and does not match. This relies on the indented layout and on line breaks within
    // strings being escaped.
    const std::string prefix = "\n" + std::string(indent, ' ') + "\"";
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const std::size_t start = at + prefix.size();
        keys.push_back(text.substr(start, text.find('"', start) - start));
    }
    return keys;
}

TEST(FullBackup, EnvelopeImagesAndExportNoteInOrder)
{
    StoreHarness harness;
    harness.start();
    ScreenshotStore shots(harness.store());
    test::writeWholeFile(harness.dataFolder() / "screenshots" / "a.png", "PNGDATA");

    Journal journal = test::journalWithTrades(3);
    // Two trades share a.png, and gone.png has no file on disk. Names are counted once each, so
    // three trades give two referenced images, of which one can be embedded.
    journal.trades[0] = withFile(journal.trades[0], "a.png");
    journal.trades[1] = withFile(journal.trades[1], "gone.png");
    journal.trades[2] = withFile(journal.trades[2], "a.png");
    const Preferences prefs{{"quellmark_onboarding_seen", "yes"}};
    // The start is 09:00 UTC, so five hours later gives the 14-00-00 of the file name and the
    // 14:00 of updatedAt and exportedAt.
    const Instant now = test::kStart + std::chrono::hours(5);
    const BackupExportInput input{"1.11.2", "2026-01-01T00:00:00.000Z", prefs, now};

    const FullBackup backup = buildFullBackup(journal, input, &shots);
    EXPECT_EQ(backup.fileName, "quellmark-backup-2026-03-02-14-00-00.json");
    EXPECT_EQ(backup.referenced, 2);
    EXPECT_EQ(backup.embedded, 1); // the missing image is left out

    // Up to its preferences the file is exactly the store's envelope of the same journal.
    const std::string envelope = buildEnvelope(
        EnvelopeHeader{"1.11.2", "2026-01-01T00:00:00.000Z", "2026-03-02T14:00:00.000Z"}, journal, prefs);
    // The envelope's closing line is cut off because the backup goes on with a comma and further
    // members at that point.
    const std::string head = envelope.substr(0, envelope.size() - 2); // without "\n}"
    EXPECT_EQ(backup.text.substr(0, head.size()), head);
    EXPECT_EQ(backup.text.substr(head.size()),
              ",\n"
              "  \"screenshots\": {\n"
              "    \"a.png\": \"data:image/png;base64,UE5HREFUQQ==\"\n"
              "  },\n"
              "  \"exportMeta\": {\n"
              "    \"exportedAt\": \"2026-03-02T14:00:00.000Z\",\n"
              "    \"appVersion\": \"1.11.2\",\n"
              "    \"backupFormatVersion\": 1,\n"
              "    \"accountCount\": 1,\n"
              "    \"tradeCount\": 3,\n"
              "    \"screenshotsReferenced\": 2,\n"
              "    \"screenshotsEmbedded\": 1,\n"
              "    \"source\": \"Created by Quellmark local backup export.\"\n"
              "  }\n"
              "}");
    EXPECT_EQ(keysAtDepth(backup.text, 2),
              (std::vector<std::string>{"app", "schemaVersion", "appVersion", "createdAt", "updatedAt",
                                        "journal", "localPrefs", "screenshots", "exportMeta"}));

    // The journal inside reads back as the journal that was exported.
    const Expected<UnwrappedFile> unwrapped = unwrapJournalFile(backup.text);
    ASSERT_TRUE(unwrapped);
    const DecodedJournal decoded = decodeJournalRaw(unwrapped->journalText());
    ASSERT_TRUE(decoded.journal) << decoded.error;
    // Compares whole journals, so the trade naming the missing image must keep that name although
    // no image was embedded.
    EXPECT_EQ(*decoded.journal, journal);
}

TEST(FullBackup, WithoutImagesOrStoredCreationTime)
{
    Journal journal = test::journalWithTrades(1);
    journal.trades[0] = withFile(journal.trades[0], "a.png");
    journal.accounts.clear();
    // With a null image store the reference is still counted, but nothing is embedded and the
    // screenshots member is left out altogether. With no stored creation time, createdAt takes the
    // time of the export.
    const FullBackup backup =
        buildFullBackup(journal, BackupExportInput{"1.11.2", std::nullopt, {}, test::kStart}, nullptr);
    EXPECT_EQ(backup.embedded, 0);
    EXPECT_EQ(backup.referenced, 1);
    EXPECT_EQ(backup.text.find("\"screenshots\""), std::string::npos);
    EXPECT_NE(backup.text.find("\"createdAt\": \"2026-03-02T09:00:00.000Z\",\n  \"updatedAt\": "
                               "\"2026-03-02T09:00:00.000Z\""),
              std::string::npos);
    EXPECT_NE(backup.text.find("\"localPrefs\": {},"), std::string::npos);
    // The count is written as 1 although the account list is empty.
    EXPECT_NE(backup.text.find("\"accountCount\": 1,"), std::string::npos);
}

} // namespace
} // namespace qm
