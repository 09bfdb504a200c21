/*
 * Covers screenshots from their names and data URLs up to the files in the data folder. The first
 * tests check the plain functions for names, types and base64; the fixture then adds a started
 * journal store, through which the screenshot store reaches its files. On top of that come the
 * migration of inline images into files, which needs a safety backup before it writes, and the
 * health check, which compares the trades' references with the folder's listing. Unused files are
 * moved to a second folder, not deleted.
 */
#include "store/screenshot_store.h"

#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono;
using test::StoreHarness;

const std::string kPngBytes = "\x89PNG\r\n\x1a\n\x00\x01\xff";
// The type is whatever the caller says and is not checked against the bytes, so the same bytes can
// be labelled as JPEG or PNG.
std::string dataUrl(std::string_view type, const std::string& bytes)
{
    return "data:" + std::string(type) + ";base64," + base64Encode(Bytes(bytes.begin(), bytes.end()));
}

// The name comes from the trade id, stripped to harmless characters and cut to its last 48: of 30
// a's and 30 b's, 18 a's and all the b's remain. The usual id of 42 characters fits whole. If
// nothing is left, as with an empty id, the stem becomes "trade", and an unlisted type such as
// image/heic gets .png.
TEST(ScreenshotNames, FileNameFromTradeIdAndType)
{
    const std::string id = "trade_0b0c2f8e-5d1a-4d7e-9a51-3f3b8c1d2e4f"; // 42 characters
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {id, "image/jpeg", id + ".jpg"},
        {id, "image/png", id + ".png"},
        {id, "image/webp", id + ".webp"},
        {id, "image/gif", id + ".gif"},
        {id, "image/bmp", id + ".bmp"},
        {id, "image/heic", id + ".png"},
        {"../../etc/passwd", "image/png", "etcpasswd.png"},
        {"", "image/png", "trade.png"},
        {"\xC3\xA9/.", "image/png", "trade.png"},
        {std::string(30, 'a') + std::string(30, 'b'), "image/png",
         std::string(18, 'a') + std::string(30, 'b') + ".png"},
    };
    for (const auto& [tradeId, type, expected] : cases) {
        EXPECT_EQ(imageFileName(tradeId, type), expected) << tradeId;
    }
}

// Two dots in a row are refused anywhere in a name, even in x..png where they lead nowhere. An
// extension is not required for a name to pass.
TEST(ScreenshotNames, SafeNamesAndTypesByExtension)
{
    for (const char* name : {"trade_1.png", "a.b.jpg", "x"}) {
        EXPECT_TRUE(isSafeImageName(name)) << name;
    }
    for (const char* name : {"", "a/b.png", "a\\b.png", "..", "x..png"}) {
        EXPECT_FALSE(isSafeImageName(name)) << name;
    }
    // Extensions are matched without regard to case, and an unknown or absent one falls back to
    // PNG.
    const std::vector<std::pair<std::string, std::string>> types{
        {"a.PNG", "image/png"}, {"a.jpg", "image/jpeg"}, {"a.JPEG", "image/jpeg"}, {"a.webp", "image/webp"},
        {"a.gif", "image/gif"}, {"a.bmp", "image/bmp"},  {"a.heic", "image/png"},  {"noext", "image/png"}};
    for (const auto& [name, type] : types) {
        EXPECT_EQ(imageTypeForName(name), type) << name;
    }
}

TEST(ScreenshotNames, InlineImagesDecodeOnlyFromBase64DataUrls)
{
    const auto decoded = decodeInlineImage(dataUrl("image/png", kPngBytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->type, "image/png");
    EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), kPngBytes);

    // White space and left-out padding are forgiven.
    const auto loose = decodeInlineImage("data:image/gif;base64,R0lG\nODlh");
    ASSERT_TRUE(loose);
    EXPECT_EQ(std::string(loose->bytes.begin(), loose->bytes.end()), "GIF89a");
    // Two characters carry 12 bits, enough for one byte, so the padding can be left out. A single
    // character carries 6 and is refused below.
    EXPECT_TRUE(decodeInlineImage("data:image/png;base64,QQ"));

    // In order: too few characters, data after the padding, no base64 marker, an empty type, no
    // data: prefix, an extra parameter, and a plain file name.
    for (const char* text :
         {"data:image/png;base64,Q", "data:image/png;base64,QQ=a", "data:image/png,AAAA", "data:;base64,AAAA",
          "image/png;base64,AAAA", "data:image/png;x=y;base64,AAAA", "shot.png"}) {
        EXPECT_FALSE(decodeInlineImage(text)) << text;
    }
}

// Lengths 0 to 6 meet each remainder modulo 3 at least twice, and so each amount of padding.
TEST(ScreenshotNames, Base64RoundTrip)
{
    for (std::size_t length = 0; length < 7; ++length) {
        Bytes bytes;
        for (std::size_t i = 0; i < length; ++i) {
            // The largest value is 250 + 5 = 255, so the cast does not wrap.
            bytes.push_back(static_cast<std::uint8_t>(250 + i));
        }
        const std::string text = base64Encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(base64Decode(text), bytes) << text;
    }
    EXPECT_EQ(base64Encode(Bytes{'M', 'a'}), "TWE=");
}

// Each test gets a fresh harness with its store already started, and a screenshot store working on
// the same data folder.
class ScreenshotStoreTest : public ::testing::Test
{
protected:
    // Writes past the screenshot store, so a test can place files under names which that store
    // would refuse.
    void putFile(const std::string& relative, const std::string& content)
    {
        test::writeWholeFile(harness.dataFolder() / relative, content);
    }

    // The screenshot store refers to the started store, so the harness has to be built first and
    // destroyed last.
    StoreHarness harness;
    JournalStore& store = harness.start();
    ScreenshotStore shots{store};
};

TEST_F(ScreenshotStoreTest, WritesReadsAndListsImageFiles)
{
    EXPECT_TRUE(shots.fileImagesAvailable());
    EXPECT_TRUE(shots.listImageFiles().empty()); // no folder yet

    ASSERT_TRUE(shots.writeImage("trade_1.jpg", dataUrl("image/jpeg", kPngBytes)));
    EXPECT_EQ(harness.fileText("screenshots/trade_1.jpg"), kPngBytes);
    // A payload that is not base64 and a name that leads out of the folder are both refused with
    // false.
    EXPECT_FALSE(shots.writeImage("trade_2.png", "data:image/png;base64,%%%"));
    EXPECT_FALSE(shots.writeImage("../escape.png", dataUrl("image/png", kPngBytes)));
    EXPECT_FALSE(harness.fileExists("escape.png"));

    // This file exists on disk, yet the calls below treat it as absent: it is not listed, has no
    // size and cannot be moved.
    putFile("screenshots/x..png", "hidden");
    EXPECT_EQ(shots.listImageFiles(), std::vector<std::string>{"trade_1.jpg"});
    EXPECT_EQ(shots.imageSize("trade_1.jpg"), kPngBytes.size());
    EXPECT_FALSE(shots.imageSize("x..png"));
    EXPECT_FALSE(shots.imageSize("missing.png"));
    EXPECT_FALSE(shots.moveImageToUnused("x..png", harness.clock.now()));
    EXPECT_TRUE(harness.fileExists("screenshots/x..png"));

    // Read back as a data URL typed by the extension, not by the bytes.
    EXPECT_EQ(shots.imageAsDataUrl("trade_1.jpg"), dataUrl("image/jpeg", kPngBytes));
    EXPECT_FALSE(shots.imageAsDataUrl("missing.png"));
    const auto location = shots.imageLocation("trade_1.jpg");
    ASSERT_TRUE(location);
    // Just the end is compared, because the rest depends on where the harness keeps its data
    // folder.
    EXPECT_TRUE(location->ends_with("trade_1.jpg"));
}

// When the unused folder already has the name, the moved file gets a prefix instead of replacing
// the older one. Without a clash the name stays as it is, as the later test with orphan.png shows.
TEST_F(ScreenshotStoreTest, MovingToUnusedNeverOverwrites)
{
    putFile("screenshots/a.png", "first");
    putFile("screenshots_unused/a.png", "older");
    const Instant now = harness.clock.now();
    ASSERT_TRUE(shots.moveImageToUnused("a.png", now));
    // The prefix is the raw tick count of the time passed in, so the expected name can be worked
    // out here.
    const std::string prefixed =
        "screenshots_unused/" + std::to_string(now.time_since_epoch().count()) + "-a.png";
    EXPECT_EQ(harness.fileText(prefixed), "first");
    EXPECT_EQ(harness.fileText("screenshots_unused/a.png"), "older");
    EXPECT_FALSE(harness.fileExists("screenshots/a.png"));

    test::LogCapture log;
    // A missing file gives false and a log entry, so a caller can carry on with the next one.
    EXPECT_FALSE(shots.moveImageToUnused("gone.png", now));
    EXPECT_TRUE(log.contains("Quellmark screenshot move failed:"));
}

// When the store has no file access, calls answer with false or an empty result, and callers need
// no check of their own beforehand.
TEST(ScreenshotStoreWithoutFiles, NothingIsAvailableInBrowserStatus)
{
    StoreHarness harness;
    harness.start(false);
    ScreenshotStore shots(harness.store());
    EXPECT_FALSE(shots.fileImagesAvailable());
    EXPECT_FALSE(shots.writeImage("a.png", dataUrl("image/png", kPngBytes)));
    EXPECT_TRUE(shots.listImageFiles().empty());
    EXPECT_FALSE(shots.imageLocation("a.png"));
}

// The journal store gets its file access in initialise(), after the screenshot store was made.
// Availability therefore has to be looked up on each call; a value kept from the constructor would
// stay false.
TEST(ScreenshotStoreWithoutFiles, MadeBeforeTheJournalStoreStartsItFollowsIt)
{
    StoreHarness harness;
    const FileAccessSource source = [&] {
        return Expected<std::shared_ptr<FileAccess>>(std::shared_ptr<FileAccess>(harness.files));
    };
    // Built by hand instead of through harness.start(), which would hand back a store already
    // started.
    JournalStore store(harness.local(), harness.clock, harness.scheduler, source);
    ScreenshotStore shots(store);
    EXPECT_FALSE(shots.fileImagesAvailable());
    store.initialise();
    EXPECT_TRUE(shots.fileImagesAvailable());
    EXPECT_TRUE(shots.writeImage("a.png", dataUrl("image/png", kPngBytes)));
}

// Makes the states a screenshot can be in: inline data or a plain reference in the url, a file
// name in the optional, or neither.
TradePtr tradeWithImage(const std::string& id, std::string url, std::optional<std::string> file = {})
{
    Trade t;
    t.id = id;
    t.screenshotUrl = std::move(url);
    t.screenshotFile = std::move(file);
    return std::make_shared<const Trade>(std::move(t));
}

// Walks one migration through the whole exchange: back up, write the files, fetch the current
// journal, commit the changed one.
TEST_F(ScreenshotStoreTest, MigrationMovesInlineImagesAfterOneSafetyBackup)
{
    Journal journal = test::journalWithTrades(0);
    const std::string jpegId = "trade_0b0c2f8e-5d1a-4d7e-9a51-3f3b8c1d2e4f";
    // One image that can be moved, one that does not decode, one url that is no data URL, and one
    // trade already migrated. The first alone should change.
    journal.trades = {tradeWithImage(jpegId, dataUrl("image/jpeg", kPngBytes)),
                      tradeWithImage("trade_broken", "data:image/png;base64,!!"),
                      tradeWithImage("trade_ref", "chart.png"),
                      tradeWithImage("trade_done", "", "trade_done.png")};

    std::vector<std::string> labels;
    ScreenshotMigration migration(
        shots,
        [&](const Journal& j, const std::string& label) {
            // Records each request before passing it on, so the test can count the backups as well
            // as check their label.
            labels.push_back(label);
            return harness.store().safetyBackup(j, label);
        },
        "1.11.2");
    Journal current = journal;
    // Another trade is logged while the images are written: it must survive the commit.
    const auto currentJournal = [&] {
        Journal now = current;
        // The new trade goes in front and shifts the others by one place. Results have to be
        // matched by trade, not by position, and put into this journal instead of the one passed
        // to run().
        now.trades.insert(now.trades.begin(), tradeWithImage("trade_new", ""));
        return now;
    };
    const auto commit = [&](Journal j) {
        current = std::move(j);
        return true;
    };
    // The result counts images moved; the one that did not decode is skipped without stopping the
    // run.
    EXPECT_EQ(migration.run(journal, currentJournal, commit), 1);
    EXPECT_EQ(labels, std::vector<std::string>{"1.11.2-pre-screenshot-migration"});
    EXPECT_EQ(harness.backupNames().size(), 1u);
    ASSERT_EQ(current.trades.size(), 5u);
    EXPECT_EQ(current.trades[0]->id, "trade_new");
    EXPECT_EQ(current.trades[1]->screenshotFile, jpegId + ".jpg");
    // The inline data is cleared once the file name is set, so the image is not held twice.
    EXPECT_EQ(current.trades[1]->screenshotUrl, "");
    EXPECT_FALSE(current.trades[2]->screenshotFile); // did not decode: stays inline
    EXPECT_EQ(current.trades[3]->screenshotUrl, "chart.png");
    EXPECT_EQ(current.trades[4], journal.trades[3]); // untouched trades are shared
    EXPECT_EQ(harness.fileText("screenshots/" + jpegId + ".jpg"), kPngBytes);

    // A later image moves without a second backup.
    current.trades.push_back(tradeWithImage("trade_later", dataUrl("image/png", kPngBytes)));
    EXPECT_EQ(migration.run(
                  current, [&] { return current; }, commit),
              1);
    // The same migration object remembers that its backup succeeded, so the label list has not
    // grown.
    EXPECT_EQ(labels.size(), 1u);
    EXPECT_FALSE(migration.running());
}

// No backup, no migration: the run ends before a file is written or a journal committed.
TEST_F(ScreenshotStoreTest, MigrationStopsWithoutItsSafetyBackup)
{
    Journal journal = test::journalWithTrades(0);
    journal.trades = {tradeWithImage("trade_a", dataUrl("image/png", kPngBytes))};
    int backups = 0;
    ScreenshotMigration migration(
        shots,
        [&](const Journal&, const std::string&) {
            ++backups;
            // An empty optional is how the callback reports that no backup could be made.
            return std::optional<std::string>();
        },
        "1.11.2");
    bool committed = false;
    // The assignment both records the call and supplies the true that run() expects.
    const auto commit = [&](Journal) { return committed = true; };
    EXPECT_EQ(migration.run(
                  journal, [&] { return journal; }, commit),
              0);
    EXPECT_EQ(migration.run(
                  journal, [&] { return journal; }, commit),
              0);
    EXPECT_EQ(backups, 2); // tried again on the next run
    EXPECT_FALSE(committed);
    // Even the folder is missing, so the backup is asked for ahead of the first image write.
    EXPECT_FALSE(harness.fileExists("screenshots"));
}

// Sets one shared, one lost and one orphaned file against the references of four trades.
TEST_F(ScreenshotStoreTest, HealthCheckAndUnusedFiles)
{
    putFile("screenshots/shared.png", std::string(2048, 'x'));
    putFile("screenshots/orphan.png", std::string(1536, 'y'));
    // The name has two dots in a row, so the listing leaves it out and it shows up neither as
    // found nor as unused.
    putFile("screenshots/old..png", "not listed");
    Journal journal = test::journalWithTrades(0);
    journal.trades = {tradeWithImage("t1", "", "shared.png"), tradeWithImage("t2", "", "shared.png"),
                      tradeWithImage("t3", "", "lost.png"),
                      tradeWithImage("t4", "data:image/png;base64,AAAA")};

    // The folder size is passed in: 2048 + 1536 = 3584 bytes, or 3.5 KB, which is shown as 4 KB.
    const ScreenshotHealth health = checkScreenshotHealth(journal, shots, 3584);
    // Counts trades, so the two sharing a file count twice; the names below are listed once each,
    // in order of first use. The trade with inline data refers to no file and is not counted.
    EXPECT_EQ(health.referencedTrades, 3);
    EXPECT_EQ(health.referencedNames, (std::vector<std::string>{"shared.png", "lost.png"}));
    EXPECT_EQ(health.found, std::vector<std::string>{"shared.png"});
    EXPECT_EQ(health.missing, std::vector<std::string>{"lost.png"});
    EXPECT_EQ(health.unused, std::vector<std::string>{"orphan.png"});
    EXPECT_EQ(screenshotHealthLine(health),
              "3 trades reference screenshots \xC2\xB7 1 found \xC2\xB7 1 not found "
              "\xC2\xB7 1 unused file \xC2\xB7 4 KB");
    // The time and version are ready-made texts from the caller, so the report comes out the same
    // on each run.
    EXPECT_EQ(screenshotHealthReport(health, "7/9/2026, 3:05:00 PM", "1.11.2"),
              "Quellmark Screenshot Health Report\n"
              "Generated: 7/9/2026, 3:05:00 PM \xC2\xB7 App 1.11.2\n"
              "\n"
              "Trades with screenshot references: 3\n"
              "Unique referenced files: 2\n"
              "Referenced files found in screenshots folder: 1\n"
              "Referenced files not found: 1\n"
              "Unused files in screenshots folder: 1\n"
              "Estimated screenshots folder size: 4 KB\n"
              "\n"
              "This report is informational and read-only. No trade records or files were changed.\n"
              "Local files, local backups, user-controlled.");

    const UnusedScreenshots scan = scanUnusedScreenshots(journal, shots);
    EXPECT_EQ(scan.names, std::vector<std::string>{"orphan.png"});
    // The size covers the unused files alone: 1536 bytes is 1.5 KB, rounded to 2 KB in the
    // summary.
    EXPECT_EQ(scan.bytes, 1536u);
    EXPECT_EQ(unusedScreenshotsSummary(scan),
              "1 unused screenshot found (about 2 KB). Moving only affects files "
              "that are not referenced by any trade.");
    EXPECT_EQ(moveUnusedScreenshots(scan, shots, harness.clock.now()), 1);
    EXPECT_TRUE(harness.fileExists("screenshots_unused/orphan.png"));
    // A new scan finds nothing, as the moved file has left the folder. The earlier scan is a
    // snapshot and still lists it.
    EXPECT_TRUE(scanUnusedScreenshots(journal, shots).names.empty());
    EXPECT_EQ(unusedScreenshotsSummary({}),
              "No unused screenshots found. Every file in the screenshots folder is "
              "referenced by a trade.");
}

// Sizes are rounded to whole KB with a minimum of 1, so 0 gives 1 KB, 1535 gives 1 KB and 1536
// gives 2 KB. MB begin at exactly 1048576 bytes; one byte less still reads 1024 KB. An absent size
// is "Unknown", not zero.
TEST(ScreenshotSizes, SizeText)
{
    const std::vector<std::pair<std::optional<std::uint64_t>, std::string>> cases{
        {std::nullopt, "Unknown"}, {0, "1 KB"},         {511, "1 KB"},      {1535, "1 KB"}, {1536, "2 KB"},
        {1048575, "1024 KB"},      {1048576, "1.0 MB"}, {1572864, "1.5 MB"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(screenshotSizeText(bytes), text);
    }
}

// Minutes and seconds are padded to two digits, 5 and 9 becoming 05 and 09, so names from the same
// day sort by time.
TEST(ScreenshotSizes, ReportFileName)
{
    const Instant now = sys_days{2026y / 7 / 9} + 13h + 5min + 9s;
    EXPECT_EQ(screenshotHealthReportFileName(now), "quellmark-screenshot-health-2026-07-09-13-05-09.txt");
}

} // namespace
} // namespace qm
