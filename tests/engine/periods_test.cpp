/*
 * Checks how a review period is cut on the local calendar from a kind, an offset and the current
 * instant, and which trades fall inside it. The table test sets a zone, asks reviewPeriod for the
 * period and compares its label and both ends as UTC text. The later tests pass such periods to
 * tradesInPeriod, step through offsets as a navigator would, and give the parsers malformed text.
 * Both ends are inclusive, the end being the last millisecond of the period.
 */
#include "engine/periods.h"

#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using test::at;
using test::ScopedTz;

struct PeriodCase {
    const char* name;
    const char* tz;
    const char* now;
    PeriodKind kind;
    int offset;
    const char* label;
    const char* start;
    const char* end;
};

class Periods : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(Periods, BoundariesAndLabelOnTheComputersClock)
{
    const auto& c = GetParam();
    // The zone has to be in place before reviewPeriod runs, since the boundaries are local
    // midnights expressed in UTC.
    ScopedTz tz(c.tz);
    const ReviewPeriod p = reviewPeriod(c.kind, c.offset, at(c.now));
    EXPECT_EQ(p.label, c.label);
    EXPECT_EQ(toIso(p.start), c.start);
    EXPECT_EQ(toIso(p.end), c.end);
}

// SundayEndsItsWeek lasts 167 hours, not 168: it starts at local midnight at UTC-5 (05:00Z) and
// ends just before midnight at UTC-4 (03:59:59.999Z), so adding seven times 24 hours would
// overshoot by an hour.
INSTANTIATE_TEST_SUITE_P(
    Review, Periods,
    ::testing::Values(
        // Sunday afternoon in New York, the day clocks moved forward: the week ends that day.
        PeriodCase{"SundayEndsItsWeek", "America/New_York", "2025-03-09T20:00:00.000Z", PeriodKind::Week, 0,
                   "Mar 3 - Mar 9, 2025", "2025-03-03T05:00:00.000Z", "2025-03-10T03:59:59.999Z"},
        PeriodCase{"WeekAcrossNewYear", "Europe/Berlin", "2025-12-29T10:00:00.000Z", PeriodKind::Week, 0,
                   "Dec 29 - Jan 4, 2026", "2025-12-28T23:00:00.000Z", "2026-01-04T22:59:59.999Z"},
        PeriodCase{"PreviousWeek", "Europe/Berlin", "2025-12-29T10:00:00.000Z", PeriodKind::Week, -1,
                   "Dec 22 - Dec 28, 2025", "2025-12-21T23:00:00.000Z", "2025-12-28T22:59:59.999Z"},
        PeriodCase{"BackFromMarch31", "UTC", "2025-03-31T12:00:00.000Z", PeriodKind::Month, -1,
                   "February 2025", "2025-02-01T00:00:00.000Z", "2025-02-28T23:59:59.999Z"},
        // Already New Year's Day in Auckland while it is still December in UTC.
        PeriodCase{"LocalMonthNotUtcMonth", "Pacific/Auckland", "2025-12-31T12:00:00.000Z", PeriodKind::Month,
                   0, "January 2026", "2025-12-31T11:00:00.000Z", "2026-01-31T10:59:59.999Z"},
        PeriodCase{"YearBackFromLeapDay", "UTC", "2024-02-29T12:00:00.000Z", PeriodKind::Year, -1, "2023",
                   "2023-01-01T00:00:00.000Z", "2023-12-31T23:59:59.999Z"},
        PeriodCase{"FutureOffsetIsCurrent", "UTC", "2025-06-15T12:00:00.000Z", PeriodKind::Year, 2, "2025",
                   "2025-01-01T00:00:00.000Z", "2025-12-31T23:59:59.999Z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Periods, MondayMidnightBelongsToTheNewWeek)
{
    ScopedTz tz("America/New_York");
    const auto sunday = reviewPeriod(PeriodKind::Week, 0, at("2025-03-09T20:00:00.000Z"));
    // The pnl values act as tags that tell which trade came through. The trade with the unreadable
    // time must match neither week.
    const auto trades = test::makeAll({
        {.pnl = 1, .at = "2025-03-10T03:59:59.999Z"}, // Sunday 23:59:59.999 local
        {.pnl = 2, .at = "2025-03-10T04:00:00.000Z"}, // Monday 00:00 local
        {.pnl = 3, .at = "2025-03-03T04:59:59.999Z"}, // Sunday before, 23:59:59.999 local
        {.pnl = 4, .at = "not a time"},
    });
    const auto inside = tradesInPeriod(trades, sunday);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(*inside[0]->pnl, 1);

    // The same list against the following week: trade 2 closes one millisecond after trade 1, yet
    // each lands in a different week.
    const auto next = periodContaining(PeriodKind::Week, *parseCalendarDate("2025-03-10"));
    const auto nextInside = tradesInPeriod(trades, next);
    ASSERT_EQ(nextInside.size(), 1u);
    EXPECT_EQ(*nextInside[0]->pnl, 2);
}

TEST(Periods, NavigatorStopsAtTheCurrentPeriod)
{
    ScopedTz tz("UTC");
    const auto now = at("2025-03-31T12:00:00.000Z");
    EXPECT_EQ(navigatorLabel(reviewPeriod(PeriodKind::Month, 0, now)), "March 2025 (current)");
    EXPECT_EQ(navigatorLabel(reviewPeriod(PeriodKind::Month, previousOffset(0), now)), "February 2025");
    // From -1 the next step is the current period, 0, and a further step stays there.
    EXPECT_EQ(nextOffset(-1), 0);
    EXPECT_EQ(nextOffset(0), 0);
    EXPECT_FALSE(hasNextPeriod(0));
    EXPECT_TRUE(hasNextPeriod(-1));
}

TEST(Periods, CalendarDatesAreStrict)
{
    EXPECT_TRUE(parseCalendarDate("2024-02-29"));
    EXPECT_FALSE(parseCalendarDate("2025-02-29"));
    EXPECT_FALSE(parseCalendarDate("2025-2-01"));
    EXPECT_FALSE(parseCalendarDate("2025-02-01T00:00"));
    EXPECT_EQ(parsePeriodKind("month"), PeriodKind::Month);
    EXPECT_FALSE(parsePeriodKind("Monthly"));
}

} // namespace
} // namespace qm
