/*
 * Checks the small readers that turn one CSV cell, symbol or header into a value, apart from any
 * row. Nearly all the tests are tables of input and expected result walked by one loop, so a new
 * form is added as a table line and the input is printed when a check fails. The readers report
 * unreadable text in different ways: numbers, directions and dates give an empty optional, while
 * the instrument readers fall back to Stock. Dates take up the larger part, because their result
 * also depends on a time zone, on the order of day and month, and on what the column header says.
 */
#include "engine/csv_import.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

TEST(ImportNumber, ReadsBrokerNumberForms)
{
    // The kind of separator is settled by its place. With both present the last one is the decimal
    // mark, so "1,234.56" and "1.234,56" both give 1234.56. A lone comma followed by three digits
    // groups thousands ("1,500" is 1500), but with one or two digits after it, it is a decimal
    // mark ("12,50" is 12.5). Parentheses negate the amount wherever the currency stands. A second
    // decimal point, an inner minus or a doubled percent sign makes the whole cell unreadable
    // instead of yielding its leading digits.
    const std::vector<std::pair<std::string, std::optional<double>>> cases{
        {"$1,234.56", 1234.56},
        {"1.234,56", 1234.56},
        {"(45)", -45},
        {"(1,234.50)", -1234.50},
        {"( $12.00 )", -12},
        {"-12.5%", -12.5},
        {"12,345,678", 12345678},
        {"1,5", 1.5},
        {"12,50", 12.5},
        {"1,500", 1500},
        {"12,", 12},
        {" 4100 ", 4100},
        {"0.02", 0.02},
        {".5", 0.5},
        {"USD -3.10", -3.1},
        {"1 234,5 \xE2\x82\xAC", 1234.5}, // euro sign and a blank as thousands separator
        // a loss in parentheses with the currency outside them, and a sign before the currency
        {"$(58.50)", -58.5},
        {"(1,234.50 USD)", -1234.5},
        {"(58.50) USD", -58.5},
        {"EUR (1.234,50)", -1234.5},
        {"-$58.50", -58.5},
        {"$-58.50", -58.5},
        {"\xE2\x82\xAC(3)", -3},
        {"$58.50", 58.5},
        {"N/A", std::nullopt},
        {"na", std::nullopt},
        {"Null", std::nullopt},
        {"--", std::nullopt},
        {"-", std::nullopt},
        {"\xE2\x80\x94", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"%", std::nullopt},
        {",", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1-2", std::nullopt},
        {"5%%", std::nullopt},
    };
    for (const auto& [cell, expected] : cases) {
        // This compares optionals exactly, with no tolerance, so a value such as 0.02 has to come
        // out as the same double as the literal. An empty result never equals a number, zero
        // included.
        EXPECT_EQ(readImportNumber(cell), expected) << cell;
    }
}

TEST(ImportDirection, WordsForEachSide)
{
    // A word counts only when the whole cell matches, after trimming and without regard to case.
    // "Buy to Open" and "sell short" begin with a known word and are still refused, so an order
    // type is not mistaken for a plain side.
    const std::vector<std::pair<std::string, std::optional<Direction>>> cases{
        {"BOT", Direction::Long},      {" Buy ", Direction::Long},  {"b", Direction::Long},
        {"LONG", Direction::Long},     {"bought", Direction::Long}, {"SLD", Direction::Short},
        {"Sell", Direction::Short},    {"s", Direction::Short},     {"sold", Direction::Short},
        {"Buy to Open", std::nullopt}, {"", std::nullopt},          {"sell short", std::nullopt},
    };
    for (const auto& [cell, expected] : cases) {
        EXPECT_EQ(readImportDirection(cell), expected) << cell;
    }
}

TEST(ImportInstrument, WordsForEachProfile)
{
    // There is no failure result here: an unknown word such as "bond" becomes Stock, the same as a
    // cell that says equities. A caller cannot tell the two apart from the return value.
    const std::vector<std::pair<std::string, InstrumentProfile>> cases{
        {"equities", InstrumentProfile::Stock},   {"Options", InstrumentProfile::Option},
        {" future ", InstrumentProfile::Futures}, {"FX", InstrumentProfile::Forex},
        {"gold", InstrumentProfile::Metal},       {"CryptoCurrency", InstrumentProfile::Crypto},
        {"cfd", InstrumentProfile::Cfd},          {"bond", InstrumentProfile::Stock},
        {"", InstrumentProfile::Stock},
    };
    for (const auto& [cell, expected] : cases) {
        EXPECT_EQ(readImportInstrument(cell), expected) << cell;
    }
}

TEST(ImportInstrument, TypeOfASymbol)
{
    // A symbol the user has described counts as a known root too. This entry makes "FDAX" a
    // future, and "FDAXH5" as well, once the contract month and year are taken off.
    InstrumentAssumption own;
    own.symbol = "FDAX";
    own.instrumentProfile = InstrumentProfile::Futures;
    const std::vector<InstrumentAssumption> assumptions{own};
    // Near misses guard the matching. "ESSENTIA" starts with ES, but the rest is no contract code,
    // and "ABCDEF" has the six letters of a currency pair without being one, so both stay Stock.
    // "XAUUSD" has the shape of a pair too and must come out as Metal, not Forex.
    const std::vector<std::pair<std::string, InstrumentProfile>> cases{
        {"ES", InstrumentProfile::Futures},      {"nq", InstrumentProfile::Futures},
        {"ESH5", InstrumentProfile::Futures},    {"MNQZ24", InstrumentProfile::Futures},
        {"/ES", InstrumentProfile::Futures},     {"FDAX", InstrumentProfile::Futures},
        {"FDAXH5", InstrumentProfile::Futures},  {"EURUSD", InstrumentProfile::Forex},
        {"GBP/JPY", InstrumentProfile::Forex},   {"XAUUSD", InstrumentProfile::Metal},
        {"XAG/USD", InstrumentProfile::Metal},   {"AAPL", InstrumentProfile::Stock},
        {"ESSENTIA", InstrumentProfile::Stock},  {"ABCDEF", InstrumentProfile::Stock},
        {"", InstrumentProfile::Stock},
    };
    for (const auto& [symbol, profile] : cases) {
        EXPECT_EQ(importInstrumentOfSymbol(symbol, assumptions), profile) << symbol;
    }
}

TEST(ImportSession, CodesAndTheirShortForms)
{
    // Several spellings lead to one code, and runs of blanks count as one, so "New  York  PM" is
    // still found. A bare "NY", "new york" or "us" means the morning session. The match is on
    // whole forms: "pre market" is known but "pre-market" is not.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"NY", "NEW_YORK_AM"},
        {"ny am", ""},
        {"new york", "NEW_YORK_AM"},
        {"New  York  PM", "NEW_YORK_PM"},
        {"us", "NEW_YORK_AM"},
        {"pre-market", ""},
        {"pre market", "PREMARKET"},
        {"PRE", "PREMARKET"},
        {"ah", "AFTER_HOURS"},
        {"post market", "AFTER_HOURS"},
        {" london ", "LONDON"},
        {"Asia", "ASIA"},
        {"Tokyo", ""},
        {"", ""},
    };
    for (const auto& [cell, expected] : cases) {
        EXPECT_EQ(readImportSession(cell), expected) << cell;
    }
}

// One date cell with the zone it is read in and the result wanted from both fields of ImportDate.
struct DateCase {
    std::string cell;
    // Either a region name, whose offset changes with daylight saving, or UTC with an optional
    // fixed offset.
    std::string zone;
    // The instant in UTC. Milliseconds are written as .000 even when the cell has a fraction:
    // 45.250 seconds become 45.000.
    std::optional<std::string> iso;
    // True when a date was read but no time of day, in which case midnight in the zone is used. A
    // refused cell has false here, so the flag alone does not tell that a date was found.
    bool timeMissing;
};

// The fixture holds no state; it exists to bind the DateCase parameter to the TEST_P below.
class ImportDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(ImportDateTest, ReadsInTheTradingZone)
{
    const DateCase& c = GetParam();
    // No order is passed, so the default applies, which reads numeric dates month first:
    // "09.07.2026" is 7 September.
    const ImportDate date = readImportDate(c.cell, c.zone);
    EXPECT_EQ(date.iso, c.iso);
    EXPECT_EQ(date.timeMissing, c.timeMissing);
}

const std::string kNy = "America/New_York";
const std::string kTokyo = "Asia/Tokyo";

// Expected instants follow from the offset on that date. New York is four hours behind UTC in
// July, so 3:05 PM is 19:05Z, and five behind in January. "EST" is a fixed five hours even in
// July, giving 20:05Z, while "ET" and "CT" follow the season. On the 12-hour clock 12 am is hour
// 0, and PM adds nothing to an hour already past 12, so "13:00 PM" stays 13:00. A lone "9" after
// the date is not a time, which leaves midnight and timeMissing set.
INSTANTIATE_TEST_SUITE_P(
    Forms, ImportDateTest,
    ::testing::Values(
        // month/day/year with a 12-hour clock
        DateCase{"7/9/2026 3:05 PM", kNy, "2026-07-09T19:05:00.000Z", false},
        DateCase{"07/09/2026 12:00 am", kNy, "2026-07-09T04:00:00.000Z", false},
        DateCase{"7/9/2026 12:30PM", kNy, "2026-07-09T16:30:00.000Z", false},
        DateCase{"7/9/2026 13:00 PM", kNy, "2026-07-09T17:00:00.000Z", false},
        DateCase{"7/9/2026 15:05:59", kTokyo, "2026-07-09T06:05:59.000Z", false},
        DateCase{"7/9/2026", kNy, "2026-07-09T04:00:00.000Z", true},
        DateCase{"7/9/26", kNy, std::nullopt, false},
        DateCase{"7/9/2026 3:05 PM EST", kNy, "2026-07-09T20:05:00.000Z", false},
        // year first; anything after the time is ignored
        DateCase{"2026-07-09", kNy, "2026-07-09T04:00:00.000Z", true},
        DateCase{"2026-07-09 09:30", kNy, "2026-07-09T13:30:00.000Z", false},
        DateCase{"2026-07-09T9:30:45.250", kNy, "2026-07-09T13:30:45.000Z", false},
        DateCase{"2026-01-15 09:30 ET", kNy, "2026-01-15T14:30:00.000Z", false},
        DateCase{"2026-07-09 9", kNy, "2026-07-09T04:00:00.000Z", true},
        // exact instants, whatever the zone
        DateCase{"2026-07-09T09:30:00Z", kTokyo, "2026-07-09T09:30:00.000Z", false},
        DateCase{"2026-07-09 09:30:15+02:00", kNy, "2026-07-09T07:30:15.000Z", false},
        DateCase{"2026-07-09T09:30-0500", kNy, "2026-07-09T14:30:00.000Z", false},
        DateCase{"2026-07-09 garbage Z", kNy, std::nullopt, false},
        // month names
        DateCase{"Jul 9, 2026 3:05 PM", kNy, "2026-07-09T19:05:00.000Z", false},
        DateCase{"September 12 2026", kNy, "2026-09-12T04:00:00.000Z", true},
        DateCase{"Sept. 12, 2026, 14:30:15", kNy, "2026-09-12T18:30:15.000Z", false},
        DateCase{"Foo 12, 2026", kNy, std::nullopt, false},
        // out of range: refused, never carried into the next unit
        DateCase{"2026-13-01 10:00", kNy, std::nullopt, false},
        DateCase{"2/30/2026 10:00", kNy, std::nullopt, false},
        DateCase{"7/9/2026 25:00", kNy, std::nullopt, false},
        DateCase{"7/45/2026", kNy, std::nullopt, false},
        DateCase{"28/01/2025", kNy, std::nullopt, false}, // day first, read month first
        DateCase{"2026-07-09 09:60", kNy, std::nullopt, false},
        DateCase{"2028-02-29 10:00", kNy, "2028-02-29T15:00:00.000Z", false},
        // a zone or offset after the time is that exact instant
        DateCase{"7/9/2026 9:30 AM -04:00", kTokyo, "2026-07-09T13:30:00.000Z", false},
        DateCase{"7/9/2026 9:30:15 PM +00:00", kNy, "2026-07-09T21:30:15.000Z", false},
        DateCase{"2026-07-09 09:30:00 UTC", kNy, "2026-07-09T09:30:00.000Z", false},
        DateCase{"2026-07-09 09:30:00 +0000", kNy, "2026-07-09T09:30:00.000Z", false},
        DateCase{"2026-07-09 09:30:00-05", kTokyo, "2026-07-09T14:30:00.000Z", false},
        DateCase{"2026-07-09 14:00 UTC+2", kNy, "2026-07-09T12:00:00.000Z", false},
        DateCase{"2026-07-09 14:00 GMT-05:30", kNy, "2026-07-09T19:30:00.000Z", false},
        DateCase{"Jul 9, 2026 3:05 PM CDT", kTokyo, "2026-07-09T20:05:00.000Z", false},
        DateCase{"2026-01-15 09:30 CT", kTokyo, "2026-01-15T15:30:00.000Z", false},
        DateCase{"2026-07-09 09:30 ABC", kNy, "2026-07-09T13:30:00.000Z", false}, // not a zone: ignored
        // the file's zone: UTC or a fixed offset in place of the trading zone
        DateCase{"2026-07-09 09:30", "UTC", "2026-07-09T09:30:00.000Z", false},
        DateCase{"2026-07-09 09:30", "UTC+02:00", "2026-07-09T07:30:00.000Z", false},
        // other separators
        DateCase{"2026.07.09 09:30", kNy, "2026-07-09T13:30:00.000Z", false},
        DateCase{"2026/07/09", kNy, "2026-07-09T04:00:00.000Z", true},
        // nothing
        DateCase{"", kNy, std::nullopt, false}, DateCase{"N/A", kNy, std::nullopt, false},
        DateCase{"none", kNy, std::nullopt, false}, DateCase{"-", kNy, std::nullopt, false},
        DateCase{"yesterday", kNy, std::nullopt, false},
        DateCase{"09.07.2026", kNy, "2026-09-07T04:00:00.000Z", true}));

TEST(ImportDate, DayFirstOrder)
{
    const std::string ny = "America/New_York";
    // The offsets differ within this table: 9 March 2026 is already daylight time, so 14:05:07
    // becomes 18:05:07Z, while 1 February is standard time and 3:05 PM becomes 20:05Z.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"28/01/2025", "2025-01-28T05:00:00.000Z"},
        {"09/03/2026 14:05:07", "2026-03-09T18:05:07.000Z"},
        {"09.07.2026", "2026-07-09T04:00:00.000Z"},
        {"1-2-2026 3:05 PM", "2026-02-01T20:05:00.000Z"},
        {"01/28/2025", std::nullopt}, // month 28
        // year-first and month-name dates do not depend on the order
        {"2026-03-09 10:00", "2026-03-09T14:00:00.000Z"},
        {"Mar 9, 2026 10:00", "2026-03-09T14:00:00.000Z"},
    };
    for (const auto& [cell, iso] : cases) {
        EXPECT_EQ(readImportDate(cell, ny, DateOrder::DayFirst).iso, iso) << cell;
    }
}

TEST(ImportDate, OrderEvidenceOfAFile)
{
    using Rows = std::vector<CsvRecord>;
    // Positions of the date columns within a record. A record too short to reach them, such as
    // {"short"}, is passed over.
    const std::vector<std::size_t> columns{1, 2};
    const auto evidence = [&](const Rows& rows) { return detectDateOrder(rows, columns); };
    // A single first number above 12 settles the file: 28 can only be a day. Dates such as
    // 09/03/2026 fit both orders and do not weigh against it.
    EXPECT_EQ(evidence({{"x", "09/03/2026", "09/03/2026"}, {"x", "28/01/2025 10:00", "28/01/2025"}}),
              DateOrderEvidence::DayFirst);
    EXPECT_EQ(evidence({{"x", "01/28/2025", "x"}, {"x", "09/03/2026"}}), DateOrderEvidence::MonthFirst);
    EXPECT_EQ(evidence({{"x", "09/03/2026", "09.03.2026"}}), DateOrderEvidence::Ambiguous);
    // One date can only be day first and the other only month first, so no single order reads the
    // whole file.
    EXPECT_EQ(evidence({{"x", "13/01/2026"}, {"x", "01/13/2026"}}), DateOrderEvidence::Conflicting);
    // A year-first date says nothing about the order, which is kept apart from Ambiguous, where
    // numeric dates exist but leave the question open.
    EXPECT_EQ(evidence({{"x", "2026-01-28"}, {"short"}}), DateOrderEvidence::NoNumericDates);
    // the first column is not a date column
    EXPECT_EQ(evidence({{"28/01/2025", "01/13/2026"}}), DateOrderEvidence::MonthFirst);
}

TEST(ImportDate, ZonesNamedByHeaders)
{
    // "ET" maps to the New York region, so summer dates shift with it, but "CST" becomes the fixed
    // UTC-06:00. Offsets are padded to two digits, so "GMT+2" gives "UTC+02:00". The French word
    // in "Date Et Heure" must not be taken for Eastern time.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Open Time (UTC)", "UTC"},      {"Close time UTC", "UTC"},     {"Time (GMT+2)", "UTC+02:00"},
        {"Fill Time UTC-05:30", "UTC-05:30"}, {"Entry Time (ET)", "America/New_York"},
        {"Exit [CST]", "UTC-06:00"},     {"Open Time", ""},             {"Date Et Heure", ""},
        {"Routing", ""},
    };
    for (const auto& [header, zone] : cases) {
        EXPECT_EQ(importZoneOfHeader(header), zone) << header;
    }
    // Both kinds of zone text are accepted: UTC with or without an offset, and region names. The
    // right shape is not enough, since "Mars/Olympus" names no real region.
    EXPECT_TRUE(isImportZone("UTC"));
    EXPECT_TRUE(isImportZone("UTC+05:30"));
    EXPECT_TRUE(isImportZone("Europe/Berlin"));
    EXPECT_FALSE(isImportZone("Mars/Olympus"));
    EXPECT_FALSE(isImportZone(""));
}

} // namespace
} // namespace qm
