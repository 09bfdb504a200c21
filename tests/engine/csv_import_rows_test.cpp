/*
 * Checks what happens to whole CSV records: columns are mapped to fields, checkImportRow turns a
 * record into an ImportRow with its values, errors, warnings and fingerprint, and
 * markDuplicateRows then compares the fingerprints. The mapping has to exist first, since cells
 * are found by position alone, and the rules for zone, date order and instruments are built from
 * the same headers and mapping. Several tests also build a Trade as it would be stored and require
 * its fingerprint to equal that of its row, which is what lets a repeated import be recognized.
 */
#include "engine/csv_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Strings = std::vector<std::string>;

// The trading zone for rows whose header or rules name no other. The July times below are four
// hours behind UTC, so 09:30 is 13:30Z.
const std::string kZone = "America/New_York";

// The order fixes where each value stands in the cell lists below: Strategy is column 17 and "Type
// of asset" column 18. Moving a header means moving the cells in the tests that use fullMapping.
const Strings kHeaders{"Symbol",   "Side",    "Entry",  "Exit",     "Qty",          "Open Time", "Close Time",
                       "P&L",      "Stop",    "Target", "Fees",     "Setup",        "Session",   "Notes",
                       "Trade ID", "Account", "Tags",   "Strategy", "Type of asset"};

ColumnMapping fullMapping()
{
    ColumnMapping mapping = autoMapColumns(kHeaders);
    // These two are set by hand, so the row tests do not depend on the automatic mapping
    // recognizing their headers.
    mapping[ImportField::Strategy] = 17;
    mapping[ImportField::Instrument] = 18;
    return mapping;
}

// One record with the messages it must give. The name becomes part of the test name, so it has to
// be unique and made of letters, digits or underscores.
struct RowCase {
    std::string name;
    // May be shorter than the header list; a field whose column is past the end counts as missing.
    Strings cells;
    Strings errors;
    Strings warnings;
};

class ImportRowCheck : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(ImportRowCheck, ErrorsAndWarningsInTheirOrder)
{
    const RowCase& c = GetParam();
    // This overload takes just a zone; the tests that need a date order or instrument assumptions
    // pass ImportRules instead.
    const ImportRow row = checkImportRow(c.cells, 3, fullMapping(), kZone);
    EXPECT_EQ(row.errors, c.errors);
    // The warnings are copied by range into a vector of strings, so that they can be compared
    // whole, order included.
    EXPECT_EQ(Strings(row.warnings.begin(), row.warnings.end()), c.warnings);
    EXPECT_EQ(row.rowNumber, 3);
    // The original cells are kept untrimmed and are not padded to the header's length, even for an
    // empty record.
    EXPECT_EQ(row.raw, c.cells);
}

// The warnings of a record with nothing in it, in the order they are raised. The escapes are the
// UTF-8 bytes of a dash. The blank after \x94 matters, because a hex escape takes in as many hex
// digits as follow it.
const Strings kAllWarnings{
    "Missing stop loss \xE2\x80\x94 risk/R multiple may need review.",
    "Missing take profit \xE2\x80\x94 planned R:R may need review.",
    "P&L missing and could not be estimated.",
    "Missing setup.",
    "Missing session.",
    "Missing notes.",
};

// Errors concern the fields a trade cannot do without, and their wording separates an absent cell
// from an unreadable one. A price of 0 or a quantity of -1 is invalid, not missing, while an
// unreadable stop or target such as "n/a" gives just a warning. In "unreadable" the strategy
// "Fade" prevents the setup warning, and "Tokyo" prevents the one for a missing session although
// it is no known session. In "estimated" the sale from 190 to 185 allows a profit to be worked
// out, so the row is warned about but has no errors.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImportRowCheck,
    ::testing::Values(
        RowCase{"complete",
                {"es", "Long", "5000", "5010", "2", "2026-07-09 09:30", "2026-07-09 10:15", "500", "4990",
                 "5020", "4.5", "Breakout", "NY", "clean", "", "", "", "", "futures"},
                {},
                {}},
        RowCase{"empty",
                {},
                {"Missing symbol.", "Missing direction.", "Missing entry price.", "Missing exit price.",
                 "Missing quantity.", "Missing open date/time.", "Missing close date/time."},
                kAllWarnings},
        RowCase{"unreadable",
                {" NQ ", "Buy to Open", "abc", "0", "-1", "tomorrow", "2026-07-09", " ", "n/a", "--", "", "",
                 "Tokyo", "", "", "", "", "Fade"},
                {"Unrecognized direction \"Buy to Open\".", "Invalid entry price \"abc\".",
                 "Invalid exit price \"0\".", "Invalid quantity \"-1\".",
                 "Could not parse open date \"tomorrow\"."},
                {"Close time not specified \xE2\x80\x94 defaulted to 00:00.",
                 "Missing stop loss \xE2\x80\x94 risk/R multiple may need review.",
                 "Missing take profit \xE2\x80\x94 planned R:R may need review.",
                 "P&L missing and could not be estimated.", "Missing notes."}},
        RowCase{"estimated",
                {"AAPL", "sell", "190", "185", "10", "2026-07-09", "7/10/2026 9:45 AM", "", "195", "180", "",
                 "", " ", "note"},
                {},
                {"Open time not specified \xE2\x80\x94 defaulted to 00:00.",
                 "P&L was not provided \xE2\x80\x94 estimated from entry, exit, and quantity. Review before "
                 "relying on it.",
                 "Missing setup.", "Missing session."}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST(ImportRowValues, ReadsEveryMappedCell)
{
    const Strings cells{
        " es ",     "BOT",  "$5,000.25", "5010",          "2",      "2026-07-09 09:30", "2026-07-09 10:15",
        "(120.50)", "4990", "5020",      "4.5",           "",       "new york",         "Held it",
        "T-77",     "",     "fomo|late", "Opening Drive", "Futures"};
    const ImportRow row = checkImportRow(cells, 1, fullMapping(), kZone);
    EXPECT_EQ(row.symbol, "ES");
    EXPECT_EQ(row.direction, Direction::Long);
    EXPECT_EQ(row.entry, 5000.25);
    EXPECT_EQ(row.exit, 5010);
    EXPECT_EQ(row.quantity, 2);
    EXPECT_EQ(row.openIso, "2026-07-09T13:30:00.000Z");
    EXPECT_EQ(row.closeIso, "2026-07-09T14:15:00.000Z");
    // The cell's own amount is kept although entry, exit and quantity would give a gain; an
    // estimate is made only when the cell gives none.
    EXPECT_EQ(row.pnl, -120.5);
    EXPECT_FALSE(row.pnlEstimated);
    EXPECT_EQ(row.stopLoss, 4990);
    EXPECT_EQ(row.takeProfit, 5020);
    EXPECT_EQ(row.instrumentProfile, InstrumentProfile::Futures);
    EXPECT_EQ(row.setup, "Opening Drive"); // the strategy stands in for a missing setup
    EXPECT_EQ(row.session, "NEW_YORK_AM");
    // The broker's id and the tags have no field of their own in the notes, so they follow the
    // user's text after a blank line, in one bracket. The empty account is left out of it.
    EXPECT_EQ(row.notes, "Held it\n\n[Imported \xE2\x80\x94 Broker ID: T-77 \xC2\xB7 Tags: fomo|late]");
    EXPECT_EQ(row.brokerId, "T-77");
    // The parts are symbol, side, open, close, entry, exit, quantity and, when there is one, the
    // broker's id. Values are written in their cleaned form, so "$5,000.25" appears as 5000.25.
    EXPECT_EQ(row.fingerprint,
              "ES|LONG|2026-07-09T13:30:00.000Z|2026-07-09T14:15:00.000Z|5000.25|5010|2|T-77");
}

TEST(ImportRowValues, EstimatedPnlSubtractsTheFeesWhateverTheirSign)
{
    const Strings headers{"symbol",    "direction",  "entry", "exit",   "quantity",
                          "open_time", "close_time", "fees",  "account"};
    const ColumnMapping mapping = autoMapColumns(headers);
    // The rest of the test depends on this: with a profit column mapped, the amounts below would
    // not need to be estimated.
    ASSERT_FALSE(mapping[ImportField::Pnl]);
    const ImportRow longRow = checkImportRow(
        Strings{"AAPL", "LONG", "100", "110", "2", "2026-07-09 09:30", "2026-07-09 10:15", "-1.5", "Main"},
        1, mapping, kZone);
    // (110 - 100) * 2 is 20, less a fee of 1.5. Subtracting the cell's -1.5 as it stands would
    // give 21.5.
    EXPECT_EQ(longRow.pnl, 18.5);
    EXPECT_TRUE(longRow.pnlEstimated);
    EXPECT_EQ(longRow.fees, 1.5); // carried into the trade as a positive amount
    // With no notes from the user the bracket stands alone, without the blank line that otherwise
    // precedes it.
    EXPECT_EQ(longRow.notes, "[Imported \xE2\x80\x94 Account: Main]");

    const ImportRow shortRow = checkImportRow(
        Strings{"AAPL", "SHORT", "110", "100", "2", "2026-07-09 09:30", "2026-07-09 10:15", "abc"}, 2,
        mapping, kZone);
    // For a short the difference is turned round: (110 - 100) * 2 is 20. The unreadable fee "abc"
    // counts as no fee and does not stop the estimate.
    EXPECT_EQ(shortRow.pnl, 20);
    EXPECT_FALSE(shortRow.fees);

    // Without a positive quantity nothing is estimated.
    const ImportRow noSize =
        checkImportRow(Strings{"XAUUSD", "SHORT", "110", "100", "0", "2026-07-09 09:30", "2026-07-09 10:15"},
                       3, mapping, kZone);
    EXPECT_FALSE(noSize.pnl);
    EXPECT_FALSE(noSize.pnlEstimated);
}

// Without an instrument column the symbol tells the type, and the estimate prices it as the
// trade builder will: a point of ES is $50, a lot of gold 100 oz.
TEST(ImportRowValues, InstrumentFromTheSymbolAndItsMultiplier)
{
    const Strings headers{"symbol", "direction", "entry", "exit", "quantity", "open_time", "close_time", "type"};
    ColumnMapping mapping = autoMapColumns(headers);
    // Set by hand after the automatic mapping, so that "type" is sure to be read as the instrument
    // and "direction" as the side.
    mapping[ImportField::Direction] = 1;
    mapping[ImportField::Instrument] = 7;
    ImportRules rules = importRules(headers, mapping, kZone, DateOrder::MonthFirst);
    InstrumentAssumption own;
    own.symbol = "FDAX";
    own.instrumentProfile = InstrumentProfile::Futures;
    own.multiplier = 25;
    // Added after importRules has built the rest, and before any row is checked. The multiplier of
    // 25 is what prices FDAX below.
    rules.assumptions.push_back(own);
    struct Case {
        std::string symbol;
        std::string type;
        InstrumentProfile profile;
        double pnl;
    };
    // Each row gains 20 points on a quantity of 1, so the expected profit shows the multiplier
    // directly: 20 * 50 is 1000 for ES. The last case has the same symbol, but as a stock its
    // multiplier is 1 and the profit is 20.
    const std::vector<Case> cases{
        {"ES", "", InstrumentProfile::Futures, 20 * 50},
        {"FDAX", "", InstrumentProfile::Futures, 20 * 25},
        {"XAUUSD", "", InstrumentProfile::Metal, 20 * 100},
        {"AAPL", "", InstrumentProfile::Stock, 20},
        {"ES", "stock", InstrumentProfile::Stock, 20}, // a column that gives the type wins
    };
    for (const Case& c : cases) {
        const ImportRow row = checkImportRow(
            Strings{c.symbol, "LONG", "100", "120", "1", "2026-07-09 09:30", "2026-07-09 10:15", c.type}, 1, mapping,
            rules);
        EXPECT_EQ(row.instrumentProfile, c.profile) << c.symbol;
        EXPECT_EQ(row.pnl, c.pnl) << c.symbol;
    }
}

TEST(ImportFingerprint, ARowAndTheTradeImportedFromItMatch)
{
    const Strings headers{"symbol",   "direction", "entry",      "exit",
                          "quantity", "open_time", "close_time", "pnl"};
    // The cells are deliberately untidy: lower case, "4100.00" and "0.020". The fingerprint has to
    // use the numbers and not their text, since a stored trade keeps no trace of how the cell was
    // written.
    const ImportRow row = checkImportRow(
        Strings{"xauusd", "LONG", "4100.00", "4400", "0.020", "2026-07-09 09:30", "2026-07-09 10:15", "600"},
        1, autoMapColumns(headers), kZone);
    // Without a broker id the text ends at the quantity, with no trailing separator.
    EXPECT_EQ(row.fingerprint,
              "XAUUSD|LONG|2026-07-09T13:30:00.000Z|2026-07-09T14:15:00.000Z|4100|4400|0.02");

    Trade trade;
    // The leading blank shows that the trade's side trims the symbol too; otherwise the two texts
    // would differ.
    trade.symbol = " XAUUSD";
    trade.direction = Direction::Long;
    trade.openedAt = *row.openIso;
    trade.closedAt = *row.closeIso;
    trade.entryPrice = 4100;
    trade.exitPrice = 4400;
    trade.positionInput = 0.02;
    EXPECT_EQ(tradeFingerprint(trade), row.fingerprint);

    trade.exitPrice.reset();
    trade.closedAt.reset();
    // An open trade leaves its close time and exit price empty but keeps their separators, so the
    // later parts stay in their places and cannot be confused with them.
    EXPECT_EQ(tradeFingerprint(trade), "XAUUSD|LONG|2026-07-09T13:30:00.000Z||4100||0.02");
}

// Fills of a scalper's export: same prices, seconds apart or told apart by the broker's id. Each
// is its own trade; only a true repeat is a duplicate, and a stored trade imported from a row
// still matches that row.
TEST(ImportDuplicates, SecondsAndBrokerIdsKeepDistinctTradesApart)
{
    // The first two rows differ in id and opening second, the second and third in id alone, and
    // the fourth repeats the third exactly.
    const std::string csv = "Trade ID,Symbol,Side,Qty,Entry Price,Exit Price,Open Time,Close Time\n"
                            "A1,MES,Buy,1,5000,5001,2026-07-09 09:30:05,2026-07-09 09:30:40\n"
                            "A2,MES,Buy,1,5000,5001,2026-07-09 09:30:15,2026-07-09 09:30:40\n"
                            "A3,MES,Buy,1,5000,5001,2026-07-09 09:30:15,2026-07-09 09:30:40\n"
                            "A3,MES,Buy,1,5000,5001,2026-07-09 09:30:15,2026-07-09 09:30:40\n";
    const ImportTable table = readImportTable(csv);
    const ColumnMapping mapping = autoMapColumns(table.headers);
    // Column 0 is a real position, so the mapping has to tell it apart from a field that has no
    // column.
    ASSERT_EQ(mapping[ImportField::BrokerId], 0u);
    std::vector<ImportRow> rows = checkImportRows(table.rows, mapping, kZone);
    EXPECT_EQ(rows[0].openIso, "2026-07-09T13:30:05.000Z");
    // Works on the rows in place; the empty second argument means no trades are stored yet, so
    // rows are compared just with those before them.
    markDuplicateRows(rows, {});
    std::vector<bool> duplicates;
    for (const ImportRow& row : rows) {
        duplicates.push_back(row.isDuplicate);
    }
    EXPECT_EQ(duplicates, (std::vector<bool>{false, false, false, true}));

    // Without the id column the two fills at 09:30:15 are the same trade, the one at :05 is not.
    ColumnMapping noId = mapping;
    // A reset field is treated as having no column, so the id drops out of both the fingerprint
    // and the notes.
    noId[ImportField::BrokerId].reset();
    std::vector<ImportRow> plain = checkImportRows(table.rows, noId, kZone);
    markDuplicateRows(plain, {});
    EXPECT_FALSE(plain[1].isDuplicate);
    EXPECT_TRUE(plain[2].isDuplicate);

    // A trade stored from row A2 carries the id in its notes and matches A2 only.
    Trade stored;
    stored.symbol = "MES";
    stored.direction = Direction::Long;
    stored.openedAt = *rows[1].openIso;
    stored.closedAt = *rows[1].closeIso;
    stored.entryPrice = 5000;
    stored.exitPrice = 5001;
    stored.positionInput = 1;
    // The notes are the only place where this trade holds the broker's id, and tradeFingerprint
    // reads it back from there. Losing the bracket would make the trade stop matching its row.
    stored.notes = rows[1].notes;
    EXPECT_EQ(rows[1].notes, "[Imported \xE2\x80\x94 Broker ID: A2]");
    EXPECT_EQ(tradeFingerprint(stored), rows[1].fingerprint);
    // The id has to be found behind the user's own words and must end at the separator, or
    // "Account: Main" would become part of it.
    stored.notes = "my own words\n\n[Imported \xE2\x80\x94 Broker ID: A2 \xC2\xB7 Account: Main]";
    EXPECT_EQ(tradeFingerprint(stored), rows[1].fingerprint);
    // The rows are checked anew so that the flags set by the earlier marking do not carry over.
    std::vector<ImportRow> again = checkImportRows(table.rows, mapping, kZone);
    // The second row now matches a stored trade. The third has the same times and prices but id
    // A3, and as the first with that id it stays free.
    markDuplicateRows(again, {tradeFingerprint(stored)});
    EXPECT_FALSE(again[0].isDuplicate);
    EXPECT_TRUE(again[1].isDuplicate);
    EXPECT_FALSE(again[2].isDuplicate);
}

// A column whose header says UTC is read as UTC whatever the trading zone; day-first order and a
// file zone come in through the rules.
TEST(ImportRowDates, HeaderZonesAndTheFileRules)
{
    const Strings headers{"Symbol", "Side", "Entry", "Exit", "Qty", "Open Time (UTC)", "Close Time"};
    const ColumnMapping mapping = autoMapColumns(headers);
    ASSERT_EQ(mapping[ImportField::OpenTime], 5u);
    ASSERT_EQ(mapping[ImportField::CloseTime], 6u);
    // Both dates are valid in either order, so the results show which one was used: 3 September or
    // 9 March.
    const Strings cells{"ES", "Buy", "5000", "5010", "1", "09/03/2026 14:00", "09/03/2026 10:30"};

    const ImportRow monthFirst =
        checkImportRow(cells, 1, mapping, importRules(headers, mapping, kZone, DateOrder::MonthFirst));
    // The UTC header leaves 14:00 as it is, while the close column falls back to New York, where
    // 10:30 in September is 14:30Z.
    EXPECT_EQ(monthFirst.openIso, "2026-09-03T14:00:00.000Z");
    EXPECT_EQ(monthFirst.closeIso, "2026-09-03T14:30:00.000Z");

    const ImportRow dayFirst =
        checkImportRow(cells, 1, mapping, importRules(headers, mapping, "UTC+01:00", DateOrder::DayFirst));
    // The file's zone does not override the header: the open time stays 14:00Z, and only the close
    // moves, from 10:30 at UTC+01:00 to 09:30Z.
    EXPECT_EQ(dayFirst.openIso, "2026-03-09T14:00:00.000Z");
    EXPECT_EQ(dayFirst.closeIso, "2026-03-09T09:30:00.000Z");

    // A day-first date read month first is refused, not rolled over into another year.
    const ImportRow refused = checkImportRow(
        Strings{"ES", "Buy", "5000", "5010", "1", "28/01/2025 14:00", "28/01/2025 15:00"}, 4, mapping,
        importRules(headers, mapping, kZone, DateOrder::MonthFirst));
    // The message quotes the cell as it was written, so the user can find it in the file.
    EXPECT_EQ(refused.errors, (Strings{"Could not parse open date \"28/01/2025 14:00\".",
                                       "Could not parse close date \"28/01/2025 15:00\"."}));
}

// A date and its time of day in two columns are read as one instant, whichever comes first in
// the file; a time column whose header names a zone gives the zone; a date already holding a
// time is refused rather than guessed.
TEST(ImportRowDates, DateAndTimeInSeparateColumns)
{
    // The headers belong to the case, because the order of date and time columns and the zone in a
    // header are what is being varied.
    struct Case {
        Strings headers;
        Strings cells;
        std::optional<std::string> openIso;
        std::optional<std::string> closeIso;
    };
    // Early March 2025 is still standard time in New York, five hours behind UTC, so 09:30:15
    // becomes 14:30:15Z. In the third case only the time header says UTC, and 14:30 is kept for
    // the pair. In the last one the open cell has 09:30 and its time column 10:30; the open date
    // is refused, while the close is still read.
    const std::vector<Case> cases{
        {{"Symbol", "Side", "Entry", "Exit", "Qty", "Entry Date", "Entry Time", "Exit Date", "Exit Time"},
         {"ES", "Buy", "5000", "5010", "1", "2025-03-03", "09:30:15", "2025-03-03", "10:00"},
         "2025-03-03T14:30:15.000Z",
         "2025-03-03T15:00:00.000Z"},
        {{"Symbol", "Side", "Entry", "Exit", "Qty", "Entry Time", "Entry Date", "Exit Time", "Exit Date"},
         {"ES", "Buy", "5000", "5010", "1", "9:30 AM", "03/03/2025", "10:00 AM", "03/03/2025"},
         "2025-03-03T14:30:00.000Z",
         "2025-03-03T15:00:00.000Z"},
        {{"Symbol", "Side", "Entry", "Exit", "Qty", "Open Date", "Open Time (UTC)", "Close Date", "Close Time (UTC)"},
         {"ES", "Buy", "5000", "5010", "1", "2025-03-03", "14:30", "2025-03-03", "15:00"},
         "2025-03-03T14:30:00.000Z",
         "2025-03-03T15:00:00.000Z"},
        {{"Symbol", "Side", "Entry", "Exit", "Qty", "Entry Date", "Entry Time", "Exit Date", "Exit Time"},
         {"ES", "Buy", "5000", "5010", "1", "03/03/2025 09:30", "10:30", "2025-03-03", "10:00"},
         std::nullopt,
         "2025-03-03T15:00:00.000Z"},
    };
    for (const Case& c : cases) {
        const ColumnMapping mapping = autoMapColumns(c.headers);
        // Stops the test if the time column was not mapped, as the later checks would then be
        // reading the date alone.
        ASSERT_TRUE(mapping[ImportField::OpenClock]) << c.headers[5];
        ASSERT_TRUE(mapping[ImportField::CloseClock]);
        const ImportRow row =
            checkImportRow(c.cells, 1, mapping, importRules(c.headers, mapping, kZone, DateOrder::MonthFirst));
        EXPECT_EQ(row.openIso, c.openIso) << c.cells[5];
        EXPECT_EQ(row.closeIso, c.closeIso) << c.cells[7];
        // The open date is the one thing that can fail in these cases, so a refused date must show
        // up as an error and a good one must leave the list empty.
        EXPECT_EQ(row.errors.empty(), c.openIso.has_value()) << c.cells[5];
    }
}

TEST(ImportDuplicates, KnownAndEarlierRowsInFileOrder)
{
    // Built without checkImportRow, since marking needs nothing but the fingerprints.
    std::vector<ImportRow> rows(5);
    const Strings prints{"known", "a", "a", "b", "b"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].fingerprint = prints[i];
    }
    rows[3].errors.emplace_back("Missing symbol."); // a row with errors still claims its fingerprint
    // In file order: the first row is already known, the first "a" and the first "b" claim their
    // fingerprints, and the second of each is the duplicate. The error on the first "b" changes
    // nothing.
    markDuplicateRows(rows, {"known"});
    std::vector<bool> duplicates;
    for (const ImportRow& row : rows) {
        duplicates.push_back(row.isDuplicate);
    }
    EXPECT_EQ(duplicates, (std::vector<bool>{true, false, true, false, true}));
}

TEST(ImportRows, NumbersRowsFromOne)
{
    const std::vector<CsvRecord> records{{"ES"}, {"NQ"}};
    // Only the symbol has a column. Rows that lack the other fields are still returned, one for
    // each record, so a faulty row does not shift the numbers of those after it.
    ColumnMapping mapping;
    mapping[ImportField::Symbol] = 0;
    const std::vector<ImportRow> rows = checkImportRows(records, mapping, kZone);
    ASSERT_EQ(rows.size(), 2u);
    // The records hold no header line, and counting starts at the first of them.
    EXPECT_EQ(rows[0].rowNumber, 1);
    EXPECT_EQ(rows[1].rowNumber, 2);
    EXPECT_EQ(rows[1].symbol, "NQ");
}

} // namespace
} // namespace qm
