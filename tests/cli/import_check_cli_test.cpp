// import-check: a broker file checked row by row, duplicates flagged against a journal.
//
// broker.csv: row 1 a valid NQ trade, row 2 the same again, row 3 an unrecognised direction,
// row 4 the fixture journal's trade_t2 (account Main).

#include "cli_runner.h"

#include <gtest/gtest.h>

namespace qm::clitest {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;

// Collects the isDuplicate flags in row order, so one comparison pins down both which rows are
// flagged and how many rows there are.
std::vector<bool> duplicates(element doc)
{
    std::vector<bool> out;
    for (element row : array(doc["rows"])) {
        out.push_back(bool(row["isDuplicate"]));
    }
    return out;
}

// The index counts from 0 while the rowNumber field counts from 1, so rowAt(doc, 2) is row 3 of
// the file. An index past the end throws when the result is converted to an element, which fails
// the test.
element rowAt(element doc, std::size_t index)
{
    return array(doc["rows"]).at(index);
}

// Checks the whole path for one file: detected layout, column mapping, normalised values, messages
// and the summary.
TEST(ImportCheck, MapsChecksAndFlagsDuplicatesOfTheActiveAccount)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"import-check", fixture("broker.csv"), "--journal", fixture("journal_bare.json")});
    // Stops the test here on failure and prints the CLI's own error text; otherwise parseJson
    // would throw on output that is not JSON and hide the cause.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(doc["delimiter"]), ",");
    EXPECT_EQ(array(doc["headers"]).size(), 8U);
    // Mapping values are column positions counted from 0, and a field with no column is null.
    // Direction at 1 is the same cell that raw.at(1) reads as "BUY" further down.
    EXPECT_EQ(int64_t(doc["mapping"]["direction"]), 1);
    EXPECT_EQ(int64_t(doc["mapping"]["pnl"]), 7);
    EXPECT_TRUE(doc["mapping"]["setup"].is_null());
    // Row 2 is flagged because it repeats row 1, row 4 because the journal already holds it. The
    // first occurrence in the file stays unflagged, and so does the refused row 3.
    EXPECT_EQ(duplicates(doc), (std::vector<bool>{false, true, false, true}));

    const element first = rowAt(doc, 0);
    EXPECT_EQ(int64_t(first["rowNumber"]), 1);
    EXPECT_EQ(std::string_view(first["direction"]), "LONG");
    EXPECT_EQ(std::string_view(first["openIso"]), "2026-03-02T14:30:00.000Z");
    EXPECT_EQ(double(first["pnl"]), 200);
    EXPECT_FALSE(bool(first["pnlEstimated"]));
    EXPECT_TRUE(first["stopLoss"].is_null());
    EXPECT_EQ(std::string_view(first["instrumentProfile"]), "FUTURES"); // NQ, told by the symbol
    EXPECT_EQ(std::string_view(array(first["raw"]).at(1)), "BUY");
    // The escaped bytes are the UTF-8 form of an em dash. A missing stop loss is a warning, not an
    // error: this row is still the one counted under willImport.
    EXPECT_EQ(std::string_view(array(first["warnings"]).at(0)),
              "Missing stop loss \xE2\x80\x94 risk/R multiple may need review.");

    const element refused = rowAt(doc, 2);
    // A direction that cannot be read comes out as null next to its error, and the row stays in
    // the output instead of being dropped.
    EXPECT_TRUE(refused["direction"].is_null());
    EXPECT_EQ(std::string_view(array(refused["errors"]).at(0)), "Unrecognized direction \"Buy to Open\".");

    // The three counts split the four rows: row 1 is imported, rows 2 and 4 are duplicates, row 3
    // is an error.
    EXPECT_EQ(int64_t(doc["summary"]["willImport"]), 1);
    EXPECT_EQ(int64_t(doc["summary"]["duplicates"]), 2);
    EXPECT_EQ(int64_t(doc["summary"]["errors"]), 1);
}

TEST(ImportCheck, WithoutAJournalOnlyRepeatsInTheFileAreDuplicates)
{
    CliRunner cli; // its data folder holds no journal
    const RunResult r = cli.run({"import-check", fixture("broker.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    // Row 4 loses its flag compared with the test above, as there is no journal to match it
    // against; row 2 still repeats row 1 within the file.
    EXPECT_EQ(duplicates(parseJson(parser, r.out)), (std::vector<bool>{false, true, false, false}));
}

TEST(ImportCheck, MapOverridesTheAutomaticMapping)
{
    CliRunner cli;
    // The P&L unmapped: the row's P&L is estimated from entry, exit and quantity instead.
    const RunResult r = cli.run({"import-check", fixture("broker.csv"), "--map", "pnl=", "--map",
                                 "notes=Symbol", "--map", "setup=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    // The three forms of --map in turn: nothing after the equals sign unmaps the field, a header
    // name is looked up (Symbol is column 0), and a number is taken as a position counted from 0.
    EXPECT_TRUE(doc["mapping"]["pnl"].is_null());
    EXPECT_EQ(int64_t(doc["mapping"]["notes"]), 0);
    EXPECT_EQ(int64_t(doc["mapping"]["setup"]), 1);
    const element first = rowAt(doc, 0);
    // The estimate equals the P&L the file states, 10 x 20 x 1 contract = 200, so the number alone
    // cannot show which path produced it. The pnlEstimated flag on the next line does.
    EXPECT_EQ(double(first["pnl"]), 200); // 10 points of NQ, $20 a point
    EXPECT_TRUE(bool(first["pnlEstimated"]));
    EXPECT_EQ(std::string_view(first["notes"]), "NQ");
    // Column 1 also holds the direction. Setup takes the cell's text as written, "BUY", not the
    // normalised "LONG".
    EXPECT_EQ(std::string_view(first["setup"]), "BUY");
}

TEST(ImportCheck, ReadsTabSeparatedTextFromStandardInput)
{
    CliRunner cli;
    // A dash as the file name reads standard input. The header uses other names than Symbol, and
    // the side is in lower case, so this also covers column synonyms and case.
    const RunResult r = cli.run({"import-check", "-"}, "Ticker\tSide\tQty\nAAPL\tsell\t10\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(doc["delimiter"]), "\t");
    EXPECT_EQ(std::string_view(rowAt(doc, 0)["direction"]), "SHORT");
    // There is no price column at all, yet the command exits with 0: problems in a row are
    // reported in that row and do not fail the run.
    EXPECT_EQ(std::string_view(array(rowAt(doc, 0)["errors"]).at(0)), "Missing entry price.");
}

// A European broker's export: two title lines, day-first dates, times in UTC by the header.
TEST(ImportCheck, DayFirstDatesTitleLinesAndAFileZone)
{
    // The first row settles the date order, since 28 cannot be a month. The second row,
    // 03/02/2025, could be read either way and has to follow it as 3 February.
    const std::string text = "Account statement\nPeriod: January 2025\n"
                             "Symbol;Side;Qty;Entry;Exit;Open Time (UTC);Close Time\n"
                             "DAX;Buy;1;18000;18010;28/01/2025 09:30:15;28/01/2025 10:00\n"
                             "DAX;Sell;1;18010;18000;03/02/2025 09:30;03/02/2025 10:00\n";
    CliRunner cli;
    // The header row counts from 1, so 3 skips the two title lines. The source zone applies to
    // times whose header names no zone, here only Close Time.
    const RunResult r = cli.run({"import-check", "-", "--header-row", "3", "--source-tz", "Europe/Berlin"}, text);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(doc["dateOrder"]), "dmy");
    EXPECT_EQ(std::string_view(doc["sourceZone"]), "Europe/Berlin");
    EXPECT_EQ(std::string_view(rowAt(doc, 0)["openIso"]), "2025-01-28T09:30:15.000Z");  // the header's UTC
    EXPECT_EQ(std::string_view(rowAt(doc, 0)["closeIso"]), "2025-01-28T09:00:00.000Z"); // Berlin, UTC+1
    EXPECT_EQ(std::string_view(rowAt(doc, 1)["openIso"]), "2025-02-03T09:30:00.000Z");
    EXPECT_EQ(int64_t(doc["summary"]["errors"]), 0);

    // Forced month first, the day-first rows are refused and the file says why.
    const RunResult forced = cli.run({"import-check", "-", "--header-row", "3", "--date-order", "mdy"}, text);
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    // Parsing again with the same parser invalidates doc, so nothing from the first run may be
    // read after this point.
    const element refused = parseJson(parser, forced.out);
    // Only the first row fails, as it would need a month 28. The second is a valid date month
    // first as well, 2 March instead of 3 February.
    EXPECT_EQ(int64_t(refused["summary"]["errors"]), 1);
    EXPECT_NE(std::string_view(array(refused["warnings"]).at(0)).find("day first"), std::string_view::npos);
}

// Executions grouped into trades: the rows are the trades with their fills, the summary counts
// fills, skipped rows and positions left open.
TEST(ImportCheck, FillsAreGroupedIntoTrades)
{
    // Orders o1 and o2 open and close one long ES position, o3 was rejected and must not count,
    // and o4 opens a short NQ position that nothing closes. If o3 were taken as a fill, ES would
    // be left open too.
    const std::string text = "Account,Symbol,B/S,Qty,Price,Time,Commission,Order ID,Status\n"
                             "A1,ESH5,B,1,5000,03/03/2025 09:30:00,2.10,o1,Filled\n"
                             "A1,ESH5,S,1,5010,03/03/2025 09:40:00,2.10,o2,Filled\n"
                             "A1,ESH5,B,2,5001,03/03/2025 09:41:00,0,o3,Rejected\n"
                             "A1,NQH5,S,1,20000,03/03/2025 10:00:00,2.10,o4,Filled\n";
    CliRunner cli;
    const RunResult r = cli.run({"import-check", "-", "--fills"}, text);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    ASSERT_EQ(array(doc["rows"]).size(), 1U);
    const element trade = rowAt(doc, 0);
    EXPECT_EQ(std::string_view(trade["direction"]), "LONG");
    EXPECT_EQ(std::string_view(trade["instrumentProfile"]), "FUTURES");
    // Entries in fills are numbers that point back to the source: the closing fill is 2, the place
    // of o2 among the data rows counted from 1.
    EXPECT_EQ(int64_t(array(trade["fills"]).at(1)), 2);
    // Both fills' commissions add up: 2.10 + 2.10 = 4.20.
    EXPECT_DOUBLE_EQ(double(trade["fees"]), 4.2);
    // The four input rows are 3 fills plus 1 skipped. The open NQ fill counts as a fill but
    // appears under open and not under rows, which is why rows has a single entry.
    EXPECT_EQ(int64_t(doc["summary"]["fills"]), 3);
    EXPECT_EQ(int64_t(doc["summary"]["skipped"]), 1);
    EXPECT_EQ(int64_t(doc["summary"]["open"]), 1);
    EXPECT_EQ(std::string_view(array(doc["open"]).at(0)["symbol"]), "NQH5");
}

// Known layouts: listed, recognised from the header row without a word, or named; the rows are
// what the layout's fixture holds.
TEST(ImportCheck, PresetsListedRecognisedAndNamed)
{
    CliRunner cli;
    simdjson::dom::parser parser;
    const RunResult list = cli.run({"import-check", "--list-presets"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<std::string> keys;
    for (element preset : array(parseJson(parser, list.out))) {
        // The text is copied into an owned string because the preset elements live in the parser,
        // which is used again below.
        keys.emplace_back(std::string_view(preset["key"]));
    }
    // The comparison covers order as well as content, so adding, renaming or moving a preset means
    // updating this list.
    EXPECT_EQ(keys, (std::vector<std::string>{"quellmark", "tradovate-performance", "tradovate-orders",
                                              "topstepx-trades", "ninjatrader-trades", "ninjatrader-executions",
                                              "metatrader5-positions", "ibkr-activity-trades"}));

    // The path climbs out of the CLI tests' data folder to the import fixtures kept beside it. No
    // --preset is passed, so the layout has to be recognised from the file.
    const RunResult statement = cli.run({"import-check", fixture("../../data/import/ibkr_activity_statement.csv")});
    ASSERT_EQ(statement.exitCode, 0) << statement.err;
    const element fills = parseJson(parser, statement.out);
    EXPECT_EQ(std::string_view(fills["preset"]), "ibkr-activity-trades");
    EXPECT_EQ(std::string_view(fills["kind"]), "fills");
    // No --source-tz is given and the runner sets TZ to UTC, so this zone can come neither from
    // the arguments nor from the environment.
    EXPECT_EQ(std::string_view(fills["sourceZone"]), "America/New_York");
    // Six fills end up as three trades; the ES trade checked next is made of two of them.
    EXPECT_EQ(int64_t(fills["summary"]["fills"]), 6);
    EXPECT_EQ(int64_t(fills["summary"]["willImport"]), 3);
    EXPECT_EQ(std::string_view(rowAt(fills, 1)["symbol"]), "ESH5");
    EXPECT_EQ(std::string_view(rowAt(fills, 1)["direction"]), "SHORT");
    EXPECT_EQ(array(rowAt(fills, 1)["fills"]).size(), 2U);
    EXPECT_DOUBLE_EQ(double(rowAt(fills, 1)["fees"]), 4.5);
    // Forex fills count euros: 20,000 of them are 0.2 lots, and the commission in USD is the fee.
    const element forex = rowAt(fills, 2);
    EXPECT_EQ(std::string_view(forex["instrumentProfile"]), "FOREX");
    EXPECT_DOUBLE_EQ(double(forex["quantity"]), 0.2);
    EXPECT_DOUBLE_EQ(double(forex["fees"]), 4);
    // A tolerance is used because the P&L is a computed floating-point value that need not be
    // exactly 46.
    EXPECT_NEAR(double(forex["pnl"]), 46, 1e-9);

    const RunResult named = cli.run(
        {"import-check", fixture("../../data/import/metatrader5_history.csv"), "--preset", "metatrader5-positions",
         "--source-tz", "UTC+02:00"});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    // This parse replaces the statement's document, so fills and forex must not be read from here
    // on.
    const element trades = parseJson(parser, named.out);
    EXPECT_EQ(std::string_view(trades["kind"]), "trades");
    EXPECT_EQ(int64_t(trades["summary"]["rows"]), 2);
    // The offset is subtracted to reach UTC: 07:31:02Z stands for 09:31:02 at UTC+02:00. Fixed
    // offsets are thus accepted as well as zone names.
    EXPECT_EQ(std::string_view(rowAt(trades, 0)["openIso"]), "2025-01-28T07:31:02.000Z");
    EXPECT_EQ(std::string_view(rowAt(trades, 0)["instrumentProfile"]), "METAL");
}

// One refused call. The exit code is 2 when the arguments themselves are wrong and 1 when they are
// well formed but the file cannot be used with them. The message is only a part of the expected
// error text, and the name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ImportRefusal {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    const char* message;
};

class ImportRefusalTest : public ::testing::TestWithParam<ImportRefusal>
{
};

TEST_P(ImportRefusalTest, ExitsWithTheReason)
{
    CliRunner cli;
    // The command name is added here, so a case lists only what follows it; the NoFile case, with
    // no arguments, runs the bare command.
    std::vector<std::string> args{"import-check"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const RunResult r = cli.run(args, GetParam().input);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    // Nothing may reach standard output on a refusal, so a script reading it never gets half a
    // result.
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

// The two codes meet in the --map cases: "pnl=Net" is well formed and fails with 1 only because
// the file has no such column, while "price=2" names a field that does not exist and gives 2
// whatever the file holds. Likewise an unknown preset gives 2, but a known one that does not fit
// the file gives 1. Input of only blanks and line breaks counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ImportRefusalTest,
    ::testing::Values(
        ImportRefusal{"EmptyFile", {"-"}, " \n\n", 1, "This file appears to be empty."},
        ImportRefusal{"HeaderOnly", {"-"}, "Symbol,Side\n", 1, "Could not find a header row"},
        ImportRefusal{"MissingFile", {fixture("none.csv")}, "", 1, "cannot read"},
        ImportRefusal{
            "NoSuchColumn", {fixture("broker.csv"), "--map", "pnl=Net"}, "", 1, "no column \"Net\""},
        ImportRefusal{
            "UnknownField", {fixture("broker.csv"), "--map", "price=2"}, "", 2, "unknown field \"price\""},
        ImportRefusal{"MapWithoutColumn", {fixture("broker.csv"), "--map", "pnl"}, "", 2, "field=column"},
        ImportRefusal{"NoFile", {}, "", 2, "file"},
        ImportRefusal{"UnknownZone", {fixture("broker.csv"), "--source-tz", "Mars/Base"}, "", 2, "unknown time zone"},
        ImportRefusal{"DateOrder", {fixture("broker.csv"), "--date-order", "ymd"}, "", 2, "date-order"},
        ImportRefusal{"UnknownPreset", {fixture("broker.csv"), "--preset", "nope"}, "", 2, "--list-presets"},
        ImportRefusal{"NotThatLayout", {fixture("broker.csv"), "--preset", "tradovate-orders"}, "", 1,
                      "This file is not a Tradovate"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm::clitest
