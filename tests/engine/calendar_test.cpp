/*
 * Checks the trade calendar from the index of trades by local day, through the month grid and its
 * day tones, to the texts shown, and then the thinning of long chart series. Trades are indexed by
 * day first, and the grid, the day list, the year list and the month checks read that index. Since
 * days are local, tests that index trades hold a scoped time zone while the index is built. The
 * incremental update is checked against an index built afresh from the same trades.
 */
#include "engine/calendar.h"

#include "engine/chart_decimation.h"
#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::closedTrade;
using test::makeAll;
using test::ScopedTz;

// Flattens the index to texts such as "2025-01-07:2", day key and trade count, so a single
// comparison also catches days that should not be there.
std::vector<std::string> keysOf(const CalendarDayIndex& index)
{
    std::vector<std::string> keys;
    for (const auto& [key, trades] : index.days) {
        keys.push_back(key + ":" + std::to_string(trades.size()));
    }
    return keys;
}

struct GridCase {
    CalendarMonth month;
    std::size_t cells;
    const char* first;
    const char* last;
};

class CalendarGrid : public ::testing::TestWithParam<GridCase>
{
};

// An empty index isolates the layout: no cell may have figures or a tone, whatever month it
// belongs to.
TEST_P(CalendarGrid, RunsFromSundayToSaturday)
{
    const auto cells = calendarGrid({}, GetParam().month);
    ASSERT_EQ(cells.size(), GetParam().cells);
    EXPECT_EQ(cells.front().dayKey, GetParam().first);
    EXPECT_EQ(cells.back().dayKey, GetParam().last);
    int inMonth = 0;
    for (const auto& c : cells) {
        inMonth += c.inMonth ? 1 : 0;
        EXPECT_FALSE(c.stats);
        EXPECT_EQ(c.tone, DayTone::Neutral);
    }
    // Position 8 of a key like "2024-12-29" starts the day digits, giving 29; "01" reads as 1.
    EXPECT_EQ(cells.front().dayOfMonth, std::stoul(std::string(GetParam().first).substr(8)));
    // The shortest month has 28 days, and neighbouring days that fill the outer rows are not
    // counted.
    EXPECT_GE(inMonth, 28);
}

// The cell count is the days before the 1st plus the month length, rounded up to whole weeks.
// August 2020 has 6 + 31 = 37, so 42 cells; January 2025 has 3 + 31 = 34, so 35 with one day of
// February; February 2024 has 4 + 29 = 33, so 35 with two days of March.
INSTANTIATE_TEST_SUITE_P(
    Calendar, CalendarGrid,
    ::testing::Values(GridCase{{2015, 2}, 28, "2015-02-01", "2015-02-28"},  // 28 days from a Sunday: 4 rows
                      GridCase{{2020, 8}, 42, "2020-07-26", "2020-09-05"},  // 31 days from a Saturday: 6 rows
                      GridCase{{2025, 1}, 35, "2024-12-29", "2025-02-01"},  // a Wednesday start
                      GridCase{{2024, 2}, 35, "2024-01-28", "2024-03-02"})); // a leap February

TEST(Calendar, DayTonesAndProfitFactor)
{
    const auto trades = makeAll({
        {.pnl = 50, .at = "2025-01-06T15:00:00.000Z"},
        {.pnl = -50, .at = "2025-01-06T16:00:00.000Z"},
        {.pnl = 0, .at = "2025-01-07T15:00:00.000Z"},
        {.pnl = -10, .at = "2025-01-08T15:00:00.000Z", .violations = {"Minimum R:R", "Max Risk Per Trade"}},
        {.pnl = 20, .at = "2025-02-01T15:00:00.000Z"},
    });
    // Needed before the index is built below; making the trades does not depend on it.
    ScopedTz utc("UTC");
    const auto cells = calendarGrid(calendarDayIndex(trades), {2025, 1});
    // Finds a cell by its day key and returns a copy. A key outside the grid is reported as a
    // failure with the key as its message.
    auto cell = [&](const char* key) {
        for (const auto& c : cells) {
            if (c.dayKey == key) {
                return c;
            }
        }
        ADD_FAILURE() << key;
        return CalendarCell{};
    };
    // Net 0 from a winner and a loser: green, profit factor 1.
    EXPECT_EQ(cell("2025-01-06").tone, DayTone::Positive);
    EXPECT_EQ(cappedProfitFactorText(cell("2025-01-06").stats->profitFactor, 2), "1.00");
    // Breakeven only: green, profit factor 0.
    EXPECT_EQ(cell("2025-01-07").tone, DayTone::Positive);
    EXPECT_EQ(cappedProfitFactorText(cell("2025-01-07").stats->profitFactor, 1), "0.00");
    EXPECT_EQ(cell("2025-01-08").tone, DayTone::Negative);
    // Violations are counted one by one, not per trade: the single trade of that day broke two
    // rules.
    EXPECT_EQ(cell("2025-01-08").stats->violations, 2);
    EXPECT_EQ(cell("2025-01-09").tone, DayTone::Neutral);
    // A day of the next month shown in the last row keeps its figures, dimmed.
    EXPECT_FALSE(cell("2025-02-01").inMonth);
    ASSERT_TRUE(cell("2025-02-01").stats);
    EXPECT_EQ(cell("2025-02-01").tone, DayTone::Positive);
}

// The same trades are indexed under two zones, so the day must come from the zone in force at the
// call. In Berlin they fall at 00:30 and 05:30 on the 7th, in New York at 18:30 and 23:30 on the
// 6th. The unreadable time adds no day in either.
TEST(Calendar, DaysAreLocalDays)
{
    // 23:30 UTC is 00:30 the next day in Berlin; 04:30 UTC is the evening before in New York.
    const auto trades = makeAll({{.pnl = 5, .at = "2025-01-06T23:30:00.000Z"},
                                 {.pnl = 5, .at = "2025-01-07T04:30:00.000Z"},
                                 {.pnl = 5, .at = "not a time"}});
    {
        ScopedTz berlin("Europe/Berlin");
        EXPECT_EQ(keysOf(calendarDayIndex(trades)), (std::vector<std::string>{"2025-01-07:2"}));
    }
    {
        ScopedTz newYork("America/New_York");
        EXPECT_EQ(keysOf(calendarDayIndex(trades)), (std::vector<std::string>{"2025-01-06:2"}));
    }
}

// Both trades belong to 6 January, so a count of 1 shows that the open one was skipped rather than
// filed under another day.
TEST(Calendar, OpenTradesStayOff)
{
    std::vector<TradePtr> trades = {test::openTrade("2025-01-06T15:00:00.000Z"), closedTrade(5)};
    ScopedTz utc("UTC");
    EXPECT_EQ(keysOf(calendarDayIndex(trades)), (std::vector<std::string>{"2025-01-06:1"}));
}

// Steps must carry over year ends in both directions and over several years. From March 2025, 27
// months back is two years to March 2023 and three more months to December 2022.
TEST(Calendar, MonthSteps)
{
    EXPECT_EQ(stepMonth({2025, 1}, -1), (CalendarMonth{2024, 12}));
    EXPECT_EQ(stepMonth({2024, 12}, 1), (CalendarMonth{2025, 1}));
    EXPECT_EQ(stepMonth({2025, 3}, -27), (CalendarMonth{2022, 12}));
    EXPECT_EQ(calendarMonthTitle({2025, 1}), "January 2025");
    ScopedTz tokyo("Asia/Tokyo");
    // 2024-12-31T20:00Z is already January 1 in Tokyo.
    EXPECT_EQ(calendarMonthOf(*parseIso("2024-12-31T20:00:00.000Z")), (CalendarMonth{2025, 1}));
}

// April and February lie on either side of the one month of 2022 with trades, which catches a
// month range that is one off at either end.
TEST(Calendar, MonthWithoutTradesAndYears)
{
    ScopedTz utc("UTC");
    const auto index = calendarDayIndex(makeAll({{.pnl = 1, .at = "2022-03-31T15:00:00.000Z"},
                                                 {.pnl = 1, .at = "2023-07-01T15:00:00.000Z"},
                                                 {.pnl = 1, .at = "2023-08-01T15:00:00.000Z"}}));
    EXPECT_TRUE(monthHasTrades(index, {2022, 3}));
    EXPECT_FALSE(monthHasTrades(index, {2022, 4}));
    EXPECT_FALSE(monthHasTrades(index, {2022, 2}));
    EXPECT_EQ(noTradesInMonthText({2022, 4}),
              "No closed trades in April 2022. Use the month and year selectors to jump to a period with trades, "
              "or Today to come back.");
    // The list joins the years that have trades with the two years passed in, newest first and
    // without repeats. 2023 has two trades and also serves as both arguments in the second call,
    // yet appears once.
    EXPECT_EQ(calendarYears(index, 2019, 2025), (std::vector<int>{2025, 2023, 2022, 2019}));
    EXPECT_EQ(calendarYears(index, 2023, 2023), (std::vector<int>{2023, 2022}));
}

// The weekday is worked out from the day key alone, leap day included. The count texts switch to
// the plural at anything but 1.
TEST(Calendar, Texts)
{
    EXPECT_EQ(dayDetailTitle("2025-01-06"), "Monday, January 6, 2025");
    EXPECT_EQ(dayDetailTitle("2024-02-29"), "Thursday, February 29, 2024");
    EXPECT_EQ(dayViolationBanner(1), "1 rule violation this day");
    EXPECT_EQ(dayViolationBanner(3), "3 rule violations this day");
    EXPECT_EQ(dayTradeCountText(1), "1 trade");
    EXPECT_EQ(dayTradeCountText(2), "2 trades");
    EXPECT_EQ(violationCountText(1), "1 violation");
    EXPECT_EQ(violationCountText(4), "4 violations");
}

struct DurationCase {
    const char* opened;
    const char* closed; // null: no close time
    const char* text;
};

class Durations : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(Durations, ReadLikeAClock)
{
    Trade t = test::tradeRecord(1, "", GetParam().opened);
    // Set again explicitly, so the duration depends on exactly the two texts of the case.
    t.openedAt = GetParam().opened;
    if (GetParam().closed) {
        t.closedAt = GetParam().closed;
    } else {
        t.closedAt.reset();
    }
    EXPECT_EQ(tradeDurationText(t), GetParam().text);
}

// Fractions of a second are dropped, not rounded: 5.9 seconds read as 5s. Just two units are
// shown, so 3h 20m 59s loses its seconds and 26 hours become 1d 2h. A dash stands for a missing
// close, a close before the opening or a time that cannot be read.
INSTANTIATE_TEST_SUITE_P(
    Calendar, Durations,
    ::testing::Values(DurationCase{"2025-01-06T09:00:00.000Z", "2025-01-06T09:00:45.000Z", "45s"},
                      DurationCase{"2025-01-06T09:00:00.000Z", "2025-01-07T11:00:00.000Z", "1d 2h"},
                      DurationCase{"2025-01-06T09:00:00.000Z", "2025-01-06T09:12:05.900Z", "12m 5s"},
                      DurationCase{"2025-01-06T09:00:00.000Z", "2025-01-06T12:20:59.000Z", "3h 20m"},
                      DurationCase{"2025-01-06T09:00:00.000Z", "2025-01-06T09:00:00.999Z", "0s"},
                      DurationCase{"2025-01-06T09:00:00.000Z", nullptr, "-"},
                      DurationCase{"2025-01-06T09:00:00.000Z", "2025-01-06T08:59:59.000Z", "-"},
                      DurationCase{"garbage", "2025-01-06T09:00:00.000Z", "-"}));

// The two trades at 09:00 keep their list order, and the one at 17:00 moves from first to last. A
// day without trades gives an empty list rather than an error.
TEST(Calendar, DayTradesInTimeOrder)
{
    ScopedTz utc("UTC");
    const auto trades = makeAll({{.pnl = 3, .at = "2025-01-06T17:00:00.000Z"},
                                 {.pnl = 1, .at = "2025-01-06T09:00:00.000Z"},
                                 {.pnl = 2, .at = "2025-01-06T09:00:00.000Z"}});
    const auto day = calendarDayTrades(calendarDayIndex(trades), "2025-01-06");
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0], trades[1]);
    EXPECT_EQ(day[1], trades[2]);
    EXPECT_EQ(day[2], trades[0]);
    EXPECT_TRUE(calendarDayTrades(calendarDayIndex(trades), "2025-01-07").empty());
}

TEST(Calendar, UpdateMatchesAFreshIndex)
{
    ScopedTz utc("UTC");
    const std::vector<TradePtr> base =
        makeAll({{.pnl = 1, .at = "2025-01-06T15:00:00.000Z"}, {.pnl = 2, .at = "2025-01-06T16:00:00.000Z"},
                 {.pnl = 3, .at = "2025-01-07T15:00:00.000Z"}, {.pnl = 4, .at = "2025-01-08T15:00:00.000Z"},
                 {.pnl = 5, .at = "2025-01-06T10:00:00.000Z"}});
    // Adds a day, 9 January, that the previous index does not have.
    const TradePtr moved = test::edited(base[1], [](Trade& t) { t.closedAt = "2025-01-09T15:00:00.000Z"; });
    const TradePtr fresh = test::make({.pnl = -7, .at = "2025-01-06T12:00:00.000Z"});
    // Without its result the trade is no longer closed. It was the one trade of 7 January, so the
    // update must treat the emptied day just as a fresh index does. Deleting it tests the same
    // from the other side.
    const TradePtr reopened = test::edited(base[2], [](Trade& t) {
        t.pnl.reset();
        t.exitPrice.reset();
    });
    const std::vector<std::vector<TradePtr>> changes = {
        {fresh, base[0], base[1], base[2], base[3], base[4]},  // a trade logged at the head
        {base[0], moved, base[2], base[3], base[4]},           // a trade moved to another day
        {base[0], base[1], base[3], base[4]},                  // a trade deleted
        {base[0], base[1], reopened, base[3], base[4]},        // a trade no longer closed
        {base[4], base[3], base[2], base[1], base[0]},         // every trade in another order
        {},                                                    // everything gone
        base,                                                  // nothing changed
    };
    // Built once from base and used for each list, so the cases don't build on one another.
    const CalendarDayIndex previous = calendarDayIndex(base);
    for (const auto& after : changes) {
        const CalendarDayIndex updated = updateCalendarDayIndex(previous, base, after);
        const CalendarDayIndex built = calendarDayIndex(after);
        EXPECT_EQ(updated.days, built.days) << after.size();
    }
    // With nothing before, the update has to do the whole work of a full build.
    const CalendarDayIndex fromEmpty = updateCalendarDayIndex({}, {}, base);
    EXPECT_EQ(fromEmpty.days, previous.days);
}

// A series no longer than the limit comes back as the full run of positions, including when its
// length equals the limit.
TEST(ChartDecimation, ShortSeriesStayWhole)
{
    const std::vector<double> values = {1, 2, 3};
    EXPECT_EQ(lineDecimation(values, 10), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(barDecimation(values, 3), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(lineDecimation({}, 10).empty());
}

// The results are positions into the values, not values. Plain sampling of every 10th point for
// the line or every 50th for the bars would land on 5000 and 7000 and miss 5003 and 7001, so the
// extremes must be looked for.
TEST(ChartDecimation, KeepsEndsAndExtremes)
{
    std::vector<double> values(10000, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<double>(i % 7);
    }
    values[5003] = 900;   // a spike
    values[7001] = -900;  // a dip
    const auto line = lineDecimation(values, 1000);
    EXPECT_LE(line.size(), 1000u);
    EXPECT_EQ(line.front(), 0u);
    EXPECT_EQ(line.back(), values.size() - 1);
    EXPECT_TRUE(std::is_sorted(line.begin(), line.end()));
    EXPECT_NE(std::find(line.begin(), line.end(), 5003u), line.end());
    EXPECT_NE(std::find(line.begin(), line.end(), 7001u), line.end());

    const auto bars = barDecimation(values, 200);
    EXPECT_EQ(bars.size(), 200u);
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    EXPECT_NE(std::find(bars.begin(), bars.end(), 5003u), bars.end());
    EXPECT_NE(std::find(bars.begin(), bars.end(), 7001u), bars.end());
}

} // namespace
} // namespace qm
