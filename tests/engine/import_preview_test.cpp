/*
 * Takes a small CSV text through the import preview: it is parsed into a table, its columns are
 * mapped from the headers, its rows are checked, and the rows that may be imported become trade
 * inputs. Two tests share the same four-row file, first with an empty journal, then with one of
 * its trades already stored. The last test fixes the wording shown to the user.
 */
#include "engine/import_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Row 2 repeats row 1, the NQ row has no P&L, and the direction of the GC row is refused, so one
// file gives a duplicate, an estimate and an error.
const std::string kCsv = "symbol,direction,entry,exit,quantity,open_time,close_time,pnl\n"
                         "ES,LONG,5000,5010,1,2026-07-09 09:30,2026-07-09 10:00,250\n"
                         "ES,LONG,5000,5010,1,2026-07-09 09:30,2026-07-09 10:00,250\n"
                         "NQ,SHORT,18000,17990,2,2026-07-09 11:00,2026-07-09 11:30,\n"
                         "GC,Buy to Open,2300,2310,1,2026-07-09 11:00,2026-07-09 11:30,10\n";

ImportCheckRequest requestFor(const std::string& text)
{
    ImportTable table = readImportTable(text);
    ImportCheckRequest request;
    request.mapping = autoMapColumns(table.headers);
    request.dates = importRules(table.headers, request.mapping, "America/New_York", DateOrder::MonthFirst);
    // Moved last, since the mapping and rules above still read the table's headers.
    request.rows = std::move(table.rows);
    return request;
}

// The four rows split into two to import, one duplicate and one error. A warning does not keep a
// row out: row 1 has one and still becomes a trade input.
TEST(ImportPreview, CountsAndTradeInputs)
{
    const ImportCheckResult checked = checkImportFile(requestFor(kCsv));
    ASSERT_EQ(checked.rows.size(), 4u);
    EXPECT_EQ(checked.counts.rows, 4);
    EXPECT_EQ(checked.counts.willImport, 2);
    EXPECT_EQ(checked.counts.duplicates, 1);
    EXPECT_EQ(checked.counts.errors, 1);
    EXPECT_EQ(checked.counts.warnings, 2);
    EXPECT_EQ(importRowStatus(checked.rows[0]), "Warning");
    EXPECT_EQ(importRowStatus(checked.rows[1]), "Duplicate");
    EXPECT_EQ(importRowStatus(checked.rows[3]), "Error");

    const std::vector<TradeInput> inputs = importTradeInputs(checked.rows);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].pnlOverride, Loose(250.0)); // read from the file
    EXPECT_TRUE(inputs[1].pnlOverride.isMissing()); // only estimated: the builder's P&L stands
    EXPECT_EQ(inputs[1].direction, Loose("SHORT"));
    EXPECT_EQ(inputs[1].positionMode, Loose("UNIT"));
    EXPECT_EQ(inputs[1].stopLoss, Loose(nullptr));
    // 11:00 in New York is 15:00 UTC in July, at four hours behind.
    EXPECT_EQ(inputs[1].openedAt, Loose("2026-07-09T15:00:00.000Z"));
    EXPECT_EQ(inputs[1].followedPlan, Loose(true));
}

TEST(ImportPreview, KnownTradesAreDuplicatesAndProgressCanStop)
{
    // The stored trade matches the NQ row field for field, its times already in UTC, so the row is
    // a duplicate though it occurs once in the file.
    ImportCheckRequest request = requestFor(kCsv);
    Trade stored;
    stored.symbol = "NQ";
    stored.direction = Direction::Short;
    stored.openedAt = "2026-07-09T15:00:00.000Z";
    stored.closedAt = "2026-07-09T15:30:00.000Z";
    stored.entryPrice = 18000;
    stored.exitPrice = 17990;
    stored.positionInput = 2;
    const std::vector<TradePtr> trades{std::make_shared<const Trade>(stored)};
    request.knownFingerprints = knownImportFingerprints(trades);
    std::vector<std::size_t> heard;
    const ImportCheckResult checked = checkImportFile(request, [&](std::size_t done, std::size_t total) {
        heard.push_back(done);
        EXPECT_EQ(total, 4u);
        return true;
    });
    EXPECT_TRUE(checked.rows[2].isDuplicate);
    EXPECT_EQ(heard.back(), 4u);

    // A callback that returns false gives no rows at all, not a partial result.
    const ImportCheckResult stopped = checkImportFile(request, [](std::size_t, std::size_t) { return false; });
    EXPECT_TRUE(stopped.rows.empty());
}

TEST(ImportPreview, Texts)
{
    EXPECT_EQ(detectedTableText(1, 1, '\t'), "Detected 1 column and 1 row using tab-delimited parsing.");
    EXPECT_EQ(detectedTableText(8, 120, ','), "Detected 8 columns and 120 rows using comma-delimited parsing.");
    EXPECT_EQ(detectedTableText(3, 2, '|'), "Detected 3 columns and 2 rows using pipe-delimited parsing.");
    EXPECT_EQ(previewShowingText(1, 1),
              "Showing the first 1 of 1 row. Rows with errors or duplicates are skipped automatically.");
    ColumnMapping mapping;
    mapping[ImportField::Symbol] = 0;
    mapping[ImportField::Entry] = 1;
    EXPECT_EQ(missingRequiredText(mapping),
              "Map all required fields before continuing: Direction, Exit Price, Quantity / Position Size, "
              "Open Date/Time, Close Date/Time.");
    const std::vector<std::string> headers{"Symbol", "", "Qty"};
    // An unnamed column is labelled by its position counted from one, so index 1 reads "Column 2".
    EXPECT_EQ(importColumnLabel(headers, 1), "Column 2");
    EXPECT_EQ(importColumnLabel(headers, 2), "Qty");

    ImportRow row;
    row.errors = {"Missing symbol.", "Missing direction."};
    row.warnings = {"Missing notes."};
    // Errors come before warnings and two messages fit. The third is replaced by an ellipsis,
    // written here as its UTF-8 bytes; with one error gone, both remaining messages show without
    // it.
    EXPECT_EQ(importRowNote(row), "Missing symbol. Missing direction. \xE2\x80\xA6");
    row.errors.pop_back();
    EXPECT_EQ(importRowNote(row), "Missing symbol. Missing notes.");
}

} // namespace
} // namespace qm
