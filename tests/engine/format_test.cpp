/*
 * Fixes the exact text shown for money, ratios, prices, fixed-place numbers and dates. Two ways of
 * rounding a double are kept apart: money and prices round its shortest decimal text, while
 * toFixed rounds its exact binary value, so 1.005 gives $1.01 in one and 1.00 in the other. The
 * date tests share a fixture with New York as the computer's zone and a fixed current time, which
 * stands in for missing or unreadable input.
 */
#include "engine/format.h"
#include "engine/display_format.h"

#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::ScopedTz;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Money, WritesUsDollarsAndStablecoins)
{
    struct Case {
        std::optional<double> amount;
        const char* currency;
        const char* text;
    };
    // A missing amount is a dash, but one that is present and not finite shows as zero. The
    // stablecoins put their code in front and the minus after it, dollars put the minus before the
    // sign, and an unlisted currency such as EUR is written as dollars.
    const std::vector<Case> cases = {
        {std::nullopt, "USD", "-"},
        {kInf, "USD", "$0.00"},
        {-kInf, "USD", "$0.00"},
        {kNaN, "USDT", "USDT 0.00"},
        {1234.5, "USD", "$1,234.50"},
        {-1234.5, "USD", "-$1,234.50"},
        {1234.5, "USDT", "USDT 1,234.50"},
        {-1234.5, "USDT", "USDT -1,234.50"},
        {1234567.891, "USDC", "USDC 1,234,567.89"},
        {1234.5, "EUR", "$1,234.50"},
        {0, "USD", "$0.00"},
        {1.005, "USD", "$1.01"}, // the decimal the double stands for, not its binary noise
        {0.125, "USD", "$0.13"}, // halves away from zero
        {-0.125, "USD", "-$0.13"},
        {999.995, "USD", "$1,000.00"},
        {-0.001, "USD", "-$0.00"}, // the locale formatter keeps the sign
        {1e21, "USD", "$1,000,000,000,000,000,000,000.00"},
    };
    for (const Case& c : cases) {
        // The -999 only labels a missing amount in the failure message.
        EXPECT_EQ(money(c.amount, c.currency), c.text) << c.amount.value_or(-999) << " " << c.currency;
    }
}

TEST(CompactMoney, ScalesLargeAmounts)
{
    struct Case {
        std::optional<double> amount;
        const char* currency;
        NumberDisplayMode mode;
        const char* text;
    };
    constexpr auto safe = NumberDisplayMode::AutoSafe;
    constexpr auto compact = NumberDisplayMode::Compact;
    // AutoSafe writes cents below 100,000, whole units from there and a suffix from one million;
    // Compact starts its suffixes at 1,000. The step is chosen before rounding, so 999999.99 shows
    // as $1,000,000 and not as $1.00M. Scaled values under 10 get two places (1.25M), larger ones
    // here one (12.3M). A stablecoin code moves behind the number once the amount is shortened,
    // but 1,500.00 keeps it in front.
    const std::vector<Case> cases = {
        {std::nullopt, "USD", safe, "-"},        {kInf, "USD", safe, "$0.00"},
        {999999.99, "USD", safe, "$1,000,000"},  {1000000, "USD", safe, "$1.00M"},
        {12345678, "USD", safe, "$12.3M"},       {-250000.4, "USD", safe, "-$250,000"},
        {100000, "USD", safe, "$100,000"},       {99999.5, "USD", safe, "$99,999.50"},
        {1500, "USD", safe, "$1,500.00"},        {1500, "USD", compact, "$1.50K"},
        {52700, "USD", compact, "$52.7K"},       {-3400, "USD", compact, "-$3.40K"},
        {999, "USD", compact, "$999.00"},        {1250000, "USD", compact, "$1.25M"},
        {2.5e9, "USD", safe, "$2.50B"},          {1.5e10, "USD", compact, "$15.0B"},
        {1250000, "USDT", safe, "1.25M USDT"},   {-250000, "USDC", safe, "-250,000 USDC"},
        {-1500, "USDT", compact, "-1.50K USDT"}, {1500, "USDT", safe, "USDT 1,500.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compactMoney(c.amount, c.currency, c.mode), c.text) << c.amount.value_or(-999);
    }
}

TEST(Ratios, RatioGuardedRatioAndPercent)
{
    EXPECT_EQ(ratio(kInf), "inf");
    // The sign of an infinite ratio is dropped, and NaN reads the same as no value.
    EXPECT_EQ(ratio(-kInf), "inf");
    EXPECT_EQ(ratio(kNaN), "N/A");
    EXPECT_EQ(ratio(std::nullopt), "N/A");
    EXPECT_EQ(ratio(2.345, 1), "2.3");
    EXPECT_EQ(ratio(1.5), "1.50");
    EXPECT_EQ(guardedRatio(kInf, true), "∞");
    EXPECT_EQ(guardedRatio(kInf, false), "N/A");
    // A false flag wins even over a finite value, so the number is not shown at all.
    EXPECT_EQ(guardedRatio(1.5, false), "N/A");
    EXPECT_EQ(guardedRatio(kNaN, true), "N/A");
    EXPECT_EQ(guardedRatio(1.456, true), "1.46");
    EXPECT_EQ(percent(std::nullopt), "N/A");
    EXPECT_EQ(percent(kNaN), "N/A");
    // One place is the default; the next check passes 0 to drop it.
    EXPECT_EQ(percent(62.5), "62.5%");
    EXPECT_EQ(percent(-12.34, 0), "-12%");
}

TEST(Prices, ShowTheirOwnPrecisionBetweenTwoAndEightPlaces)
{
    struct Case {
        std::optional<double> value;
        std::string typed;
        std::string shown;
    };
    // The number of places is the larger of what the value needs and what was typed, held between
    // two and eight. So 1.095 typed as "1.0950" shows four places, while typed as "1.09" it still
    // shows three. A value that rounds to zero at eight places loses its minus.
    const std::vector<Case> cases{
        {1.095, "", "1.095"},             // a forex stop keeps its third place
        {1.095, "1.0950", "1.0950"},      // as typed, trailing zero included
        {1.0950, "1.09", "1.095"},        // the stored value never loses places to the text
        {18000, "", "18000.00"},          // at least two places, no grouping
        {18000, "18000", "18000.00"},
        {2650.5, "", "2650.50"},
        {0.00001234, "", "0.00001234"},   // crypto: all eight
        {0.123456785, "", "0.12345679"},  // cut at eight, half away from zero on the shortest text
        {1e-7, "", "0.0000001"},
        {1e-9, "", "0.00000000"},         // below eight places
        {-0.5, "", "-0.50"},
        {-1e-9, "", "0.00000000"},        // no minus before a zero
        {1.5, "1.5e0", "1.50"},           // an exponent says nothing about the places
        {std::nullopt, "", "N/A"},
        {kNaN, "", "N/A"},
        {kInf, "", "inf"},
    };
    for (const Case& c : cases) {
        // Here -1 marks a missing value in the message only.
        EXPECT_EQ(price(c.value, c.typed), c.shown) << (c.value ? *c.value : -1) << " typed " << c.typed;
    }
    // The place count alone follows the same limits: ten decimals are cut to 8, a whole number is
    // raised to 2, and typed zeros count.
    EXPECT_EQ(priceDecimals(1.2345678912), 8);
    EXPECT_EQ(priceDecimals(100), 2);
    EXPECT_EQ(priceDecimals(1.1, "1.10000"), 5);
}

TEST(ToFixed, RoundsTheExactBinaryValue)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Whether a value is a tie depends on what the double really holds. 9.995 is stored slightly
    // low and gives 9.99, while 0.125 and 2.5 are exact and round away from zero. Near 2 to the
    // power 50 doubles are 0.25 apart, so the .25 there is exact too. Negative zero loses its sign
    // but -0.001 keeps it, and 1e21 switches to exponent form, as in JavaScript's toFixed.
    const std::vector<Case> cases = {
        {1.005, 2, "1.00"}, // 1.00499999999999989...
        {1.45, 1, "1.4"},   // 1.4499999999999999555...
        {0.125, 2, "0.13"}, // an exact tie goes away from zero
        {2.5, 0, "3"},         {-2.5, 0, "-3"},
        {0.5, 0, "1"},         {1125899906842624.25, 1, "1125899906842624.3"}, // a tie on a coarse double
        {-0.0, 2, "0.00"},     {-0.001, 2, "-0.00"},
        {9.995, 2, "9.99"},    {99.5, 0, "100"},
        {123.456, 0, "123"},   {1e21, 2, "1e+21"},
        {kInf, 2, "Infinity"}, {kNaN, 2, "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    }
}

// GoogleTest builds a fresh fixture for each test, so neither the zone object nor the current time
// is carried from one test to the next.
class Dates : public ::testing::Test
{
protected:
    ScopedTz tz_{"America/New_York"};
    Instant now_ = at("2025-06-01T12:00:00.000Z"); // 08:00 in New York, 21:00 in Tokyo
};

TEST_F(Dates, DateTimeAndShortDateInTheComputersZone)
{
    // New York is five hours behind UTC in March before the clocks change and four in July, so
    // both offsets are covered. The second case falls just after midnight, which is written as 12
    // AM.
    EXPECT_EQ(dateTime("2025-03-04T19:30:00.000Z"), "Mar 4, 2025, 2:30 PM");
    EXPECT_EQ(dateTime("2025-03-05T05:05:00.000Z"), "Mar 5, 2025, 12:05 AM");
    EXPECT_EQ(dateTime("2025-07-04T16:00:00.000Z"), "Jul 4, 2025, 12:00 PM");
    EXPECT_EQ(dateTime(std::nullopt), "N/A");
    EXPECT_EQ(dateTime(""), "N/A");
    EXPECT_EQ(dateTime("someday"), "N/A");
    EXPECT_EQ(shortDate("2025-03-04T19:30:00.000Z"), "Mar 04");
    // 02:00 UTC is still the evening before in New York, so the day and the month both step back.
    EXPECT_EQ(shortDate("2025-12-01T02:00:00.000Z"), "Nov 30");
    EXPECT_EQ(shortDateTime("2025-03-04T19:30:00.000Z"), "3/4/25, 2:30 PM");
    EXPECT_EQ(shortDateTime("2025-12-01T02:05:00.000Z"), "11/30/25, 9:05 PM");
    EXPECT_EQ(shortDateTime("2009-01-01T17:00:00.000Z"), "1/1/09, 12:00 PM");
    EXPECT_EQ(shortDateTime(std::nullopt), "N/A");
    EXPECT_EQ(shortDateTime("someday"), "N/A");
}

TEST_F(Dates, TradeShortDatePrefersTheCloseTime)
{
    Trade trade;
    trade.openedAt = "2025-03-04T15:00:00.000Z";
    EXPECT_EQ(tradeShortDate(trade), "Mar 04");
    // An empty close time counts as not closed, so the opening time is still used.
    trade.closedAt = "";
    EXPECT_EQ(tradeShortDate(trade), "Mar 04");
    trade.closedAt = "2025-03-06T15:00:00.000Z";
    EXPECT_EQ(tradeShortDate(trade), "Mar 06");
}

TEST_F(Dates, InputValuesAndInstants)
{
    EXPECT_EQ(localInputValue("2025-03-04T19:30:00.000Z", now_), "2025-03-04T14:30");
    // Missing and unreadable values both fall back to now_, written in the computer's zone.
    EXPECT_EQ(localInputValue(std::nullopt, now_), "2025-06-01T08:00");
    EXPECT_EQ(localInputValue("garbage", now_), "2025-06-01T08:00");

    // An offset in the text is honoured; text without one, as in the next check, is read in the
    // computer's zone, so 14:30 becomes 19:30 UTC.
    EXPECT_EQ(parseInstant("2025-03-04T14:30:00+01:00"), "2025-03-04T13:30:00.000Z");
    EXPECT_EQ(parseInstant("2025-03-04T14:30"), "2025-03-04T19:30:00.000Z");
    EXPECT_EQ(parseInstant(""), std::nullopt);
    EXPECT_EQ(parseInstant(std::nullopt), std::nullopt);
    EXPECT_EQ(parseInstant("garbage"), std::nullopt);

    EXPECT_EQ(zonedInputValue("2025-03-04T19:30:00.000Z", "Asia/Tokyo", now_), "2025-03-05T04:30");
    EXPECT_EQ(zonedInputValue(std::nullopt, "Asia/Tokyo", now_), "2025-06-01T21:00");
    // Unreadable text gives now_ in the computer's zone, 08:00, while a missing value gives it in
    // the requested zone, 21:00.
    EXPECT_EQ(zonedInputValue("garbage", "Asia/Tokyo", now_), "2025-06-01T08:00");

    // This local time does not exist: the clocks jump from 02:00 to 03:00 that night. The expected
    // instant uses the daylight offset of four hours, which gives 06:30 UTC.
    EXPECT_EQ(zonedInputToInstant("2025-03-09T02:30", "America/New_York"), "2025-03-09T06:30:00.000Z");
    EXPECT_EQ(zonedInputToInstant("2025-03-05T04:30", "Asia/Tokyo"), "2025-03-04T19:30:00.000Z");
    EXPECT_EQ(zonedInputToInstant("", "Asia/Tokyo"), std::nullopt);
}

TEST(FileStamp, UtcSecondsWithDashes)
{
    // The milliseconds are cut, and dashes replace the T and the colons.
    EXPECT_EQ(fileStamp(at("2025-03-04T14:30:05.123Z")), "2025-03-04-14-30-05");
}

} // namespace
} // namespace qm
