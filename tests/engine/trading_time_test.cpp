/*
 * Checks the trading-day arithmetic: which day an instant belongs to, where that day starts and
 * ends, when the next reset comes, and how ISO texts, instants and wall-clock times turn into one
 * another. Instants given as UTC text go through at(), and the answers are compared as text.
 * Results that depend on the computer's zone need a ScopedTz alive while they are computed, so the
 * tests set one before calling the code. The schedule helper builds the Settings that choose
 * between the New York, custom and midnight resets.
 */
#include "engine/trading_time.h"

#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::ScopedTz;

// A bad part discards the whole text, not just that part: "9:x" gives 17:00, not 9:00, and "12:60"
// gives 17:00, not 12:00. A missing minute counts as zero, so "8" is 8:00, and single digits are
// accepted, so "7:5" is 7:05. Seconds are ignored, and so are spaces at the ends.
TEST(ResetTime, ParsesHoursAndMinutesAndFallsBackTo17)
{
    struct Case {
        const char* text;
        int hour;
        int minute;
    };
    const std::vector<Case> cases = {
        {"08:30", 8, 30}, {"8", 8, 0},      {"7:5", 7, 5},       {"00:00", 0, 0},    {"23:59", 23, 59},
        {"17:", 17, 0},   {"25:00", 17, 0}, {"", 17, 0},         {"12:60", 17, 0},   {"ab:10", 17, 0},
        {"-1:00", 17, 0}, {"9:x", 17, 0},   {"08:30:45", 8, 30}, {" 06:15 ", 6, 15},
    };
    for (const Case& c : cases) {
        const ResetTime r = parseResetTime(c.text);
        EXPECT_EQ(r.hour, c.hour) << c.text;
        EXPECT_EQ(r.minute, c.minute) << c.text;
    }
}

Settings schedule(DailyResetSchedule s, std::string customTime = "17:00")
{
    Settings settings;
    settings.dailyResetSchedule = s;
    settings.customDailyResetTime = std::move(customTime);
    return settings;
}

// The times are ISO texts in UTC, while key carries the local calendar date on which the window
// opened.
struct DayCase {
    const char* name;
    const char* tz;
    Settings settings;
    const char* now;
    const char* key;
    const char* start;
    const char* end;
    const char* next;
};

class TradingDay : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(TradingDay, KeyWindowAndNextReset)
{
    const DayCase& c = GetParam();
    const ScopedTz tz(c.tz);
    const Instant now = at(c.now);
    EXPECT_EQ(tradingDayKey(now, c.settings), c.key);
    const TradingDayWindow w = tradingDayWindow(c.settings, now);
    EXPECT_EQ(toIso(w.start), c.start);
    EXPECT_EQ(toIso(w.end), c.end);
    // In NySpringForward the window runs 24 hours to 22:00Z, but the next 17:00 in New York is
    // already summer time, so the reset comes at 21:00Z, an hour before the end. In NyFallBack the
    // window ends at 21:00Z and the reset follows at 22:00Z. That is why end and next are checked
    // apart.
    EXPECT_EQ(toIso(nextReset(c.settings, now)), c.next);
}

// Several cases sit on the edge of a window. 20:59Z on 10 March is 16:59 in New York, so the key
// is still that of the 9th; at 21:00Z the new day has begun and the key moves to the 10th. New
// York keys carry a prefix, so they cannot equal a local key of the same date.
const DayCase kDays[] = {
    // New York 5 PM never looks at the computer's zone (Tokyo here).
    {"NyJustBeforeFive", "Asia/Tokyo", schedule(DailyResetSchedule::NewYork5pm), "2026-03-10T20:59:00.000Z",
     "NY_5PM_2026-03-09", "2026-03-09T21:00:00.000Z", "2026-03-10T21:00:00.000Z", "2026-03-10T21:00:00.000Z"},
    {"NyAtFive", "Asia/Tokyo", schedule(DailyResetSchedule::NewYork5pm), "2026-03-10T21:00:00.000Z",
     "NY_5PM_2026-03-10", "2026-03-10T21:00:00.000Z", "2026-03-11T21:00:00.000Z", "2026-03-11T21:00:00.000Z"},
    // Clocks go forward on 2026-03-08: the window opened at 17:00 EST and still lasts 24 hours.
    {"NySpringForward", "UTC", schedule(DailyResetSchedule::NewYork5pm), "2026-03-08T20:00:00.000Z",
     "NY_5PM_2026-03-07", "2026-03-07T22:00:00.000Z", "2026-03-08T22:00:00.000Z", "2026-03-08T21:00:00.000Z"},
    {"NyFallBack", "UTC", schedule(DailyResetSchedule::NewYork5pm), "2025-11-02T12:00:00.000Z",
     "NY_5PM_2025-11-01", "2025-11-01T21:00:00.000Z", "2025-11-02T21:00:00.000Z", "2025-11-02T22:00:00.000Z"},
    // Custom 08:30 in Berlin (UTC+1 in winter).
    {"CustomBeforeReset", "Europe/Berlin", schedule(DailyResetSchedule::CustomLocal, "08:30"),
     "2025-01-15T07:29:00.000Z", "2025-01-14", "2025-01-14T07:30:00.000Z", "2025-01-15T07:30:00.000Z",
     "2025-01-15T07:30:00.000Z"},
    {"CustomAtReset", "Europe/Berlin", schedule(DailyResetSchedule::CustomLocal, "08:30"),
     "2025-01-15T07:30:00.000Z", "2025-01-15", "2025-01-15T07:30:00.000Z", "2025-01-16T07:30:00.000Z",
     "2025-01-16T07:30:00.000Z"},
    {"CustomOutOfRangeIs17", "Europe/Berlin", schedule(DailyResetSchedule::CustomLocal, "25:00"),
     "2025-01-15T15:59:00.000Z", "2025-01-14", "2025-01-14T16:00:00.000Z", "2025-01-15T16:00:00.000Z",
     "2025-01-15T16:00:00.000Z"},
    {"CustomEmptyIs17", "Europe/Berlin", schedule(DailyResetSchedule::CustomLocal, ""),
     "2025-01-15T16:00:00.000Z", "2025-01-15", "2025-01-15T16:00:00.000Z", "2025-01-16T16:00:00.000Z",
     "2025-01-16T16:00:00.000Z"},
    // Local days around daylight-saving changes are 23 and 25 hours long.
    {"MidnightShortDay", "Europe/Paris", schedule(DailyResetSchedule::LocalMidnight),
     "2025-03-30T12:00:00.000Z", "2025-03-30", "2025-03-29T23:00:00.000Z", "2025-03-30T22:00:00.000Z",
     "2025-03-30T22:00:00.000Z"},
    {"MidnightLongDay", "Europe/Paris", schedule(DailyResetSchedule::LocalMidnight),
     "2025-10-26T12:00:00.000Z", "2025-10-26", "2025-10-25T22:00:00.000Z", "2025-10-26T23:00:00.000Z",
     "2025-10-26T23:00:00.000Z"},
    // A TZ given as a POSIX rule is honoured as well.
    {"PosixRuleZone", "EST5EDT,M3.2.0,M11.1.0", schedule(DailyResetSchedule::LocalMidnight),
     "2025-03-09T12:00:00.000Z", "2025-03-09", "2025-03-09T05:00:00.000Z", "2025-03-10T04:00:00.000Z",
     "2025-03-10T04:00:00.000Z"},
    // A reset time skipped by the clocks (02:30 on the change day) falls after the gap.
    {"CustomResetInGap", "Europe/Paris", schedule(DailyResetSchedule::CustomLocal, "02:30"),
     "2025-03-30T12:00:00.000Z", "2025-03-30", "2025-03-30T01:30:00.000Z", "2025-03-31T00:30:00.000Z",
     "2025-03-31T00:30:00.000Z"},
};

// GoogleTest wants these names unique and made of letters and digits, so a new row in kDays needs
// a name without spaces or dashes that no other row has.
INSTANTIATE_TEST_SUITE_P(Schedules, TradingDay, ::testing::ValuesIn(kDays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosedToday, WindowIncludesStartAndExcludesEnd)
{
    const ScopedTz tz("UTC");
    const Settings settings = schedule(DailyResetSchedule::NewYork5pm);
    const Instant now = at("2026-03-10T22:00:00.000Z"); // 18:00 in New York
    struct Case {
        std::optional<std::string> closedAt;
        bool today;
    };
    const std::vector<Case> cases = {
        {"2026-03-10T20:59:59.999Z", false}, // 16:59 belongs to the day before
        {"2026-03-10T21:00:00.000Z", true},
        {"2026-03-11T20:59:59.999Z", true},
        {"2026-03-11T21:00:00.000Z", false},
        {"2026-03-10T17:30:00-04:00", true},
        {"not a time", false},
        {"", false},
        {std::nullopt, false},
    };
    // The window runs from 21:00Z on the 10th to 21:00Z on the 11th. A close later than now still
    // counts while it lies inside, and a text with an offset is compared as an instant:
    // 17:30-04:00 is 21:30Z. closedToday is given the settings and closedWithin the finished
    // window, and both must agree.
    const TradingDayWindow window = tradingDayWindow(settings, now);
    for (const Case& c : cases) {
        Trade trade;
        trade.closedAt = c.closedAt;
        EXPECT_EQ(closedToday(trade, settings, now), c.today) << c.closedAt.value_or("(none)");
        EXPECT_EQ(closedWithin(trade, window), c.today) << c.closedAt.value_or("(none)");
    }
}

TEST(ParseDateTime, ReadsTheIsoFormsAsABrowserDoes)
{
    // New York is the computer's zone here because texts without an offset are read in it: 14:30
    // at UTC-5 is 19:30Z. The skipped 02:30 comes out as 07:30Z, which is 03:30 summer time.
    const ScopedTz tz("America/New_York");
    struct Case {
        const char* text;
        std::optional<std::string> iso;
    };
    const std::vector<Case> cases = {
        {"2025-03-04T14:30:00.000Z", "2025-03-04T14:30:00.000Z"},
        {"2025-03-04T14:30:00+02:00", "2025-03-04T12:30:00.000Z"},
        {"2025-03-04", "2025-03-04T00:00:00.000Z"},       // a bare date is UTC
        {"2025-03-04T14:30", "2025-03-04T19:30:00.000Z"}, // no zone: local wall clock
        {"2025-03-09T02:30", "2025-03-09T07:30:00.000Z"}, // skipped hour: after the gap
        {"2025-11-02T01:30", "2025-11-02T05:30:00.000Z"}, // repeated hour: the earlier one
        {"2025-13-01", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Instant> t = parseDateTime(c.text);
        EXPECT_EQ(t ? std::optional<std::string>(toIso(*t)) : std::nullopt, c.iso) << c.text;
    }
}

TEST(TradingZone, ResolvesAutoToTheComputersZone)
{
    {
        const ScopedTz tz("Asia/Tokyo");
        EXPECT_EQ(resolveTradingZone("AUTO"), "Asia/Tokyo");
        EXPECT_EQ(resolveTradingZone(""), "Asia/Tokyo");
        EXPECT_EQ(resolveTradingZone("America/Chicago"), "America/Chicago");
    }
    // The first ScopedTz has ended with its block, so the two settings do not overlap. A TZ value
    // that is a path into the zoneinfo directory must still yield the bare zone name.
    const ScopedTz tz(":/usr/share/zoneinfo/Europe/Paris");
    EXPECT_EQ(resolveTradingZone("AUTO"), "Europe/Paris");
}

TEST(TradingZone, InstantToWallClock)
{
    const ScopedTz tz("Asia/Tokyo");
    const Instant now = at("2025-06-01T12:00:00.000Z");
    struct Case {
        const char* iso;
        const char* zone;
        const char* wall;
    };
    // The fixed now tells the two fallbacks apart: 12:00Z is 08:00 in New York (UTC-4) but 21:00
    // in Tokyo (UTC+9).
    const std::vector<Case> cases = {
        {"2025-03-04T19:30:00.000Z", "America/New_York", "2025-03-04T14:30"},
        {"2025-07-04T19:30:00.000Z", "America/New_York", "2025-07-04T15:30"},
        {"2025-03-04T19:30:00.000Z", "AUTO", "2025-03-05T04:30"},
        {"2025-03-04T19:30:00.000Z", "Mars/Olympus_Mons", "2025-03-05T04:30"}, // unknown: the computer's
        {"", "America/New_York", "2025-06-01T08:00"},                          // empty: now in the zone
        {"garbage", "America/New_York", "2025-06-01T21:00"},                   // unreadable: local now
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instantToZonedWallClock(c.iso, c.zone, now), c.wall) << c.iso << " " << c.zone;
    }
}

TEST(TradingZone, WallClockToInstant)
{
    const ScopedTz tz("Asia/Tokyo");
    struct Case {
        const char* text;
        const char* zone;
        std::optional<std::string> iso;
    };
    // A text with minutes but no seconds or offset is read in the given zone. With seconds the
    // zone argument has no effect: 14:30:15 is taken as Tokyo time, nine hours ahead, and gives
    // 05:30:15Z. The skipped 02:30 lands on 06:30Z, before the gap (01:30 EST), whereas
    // parseDateTime puts it after the gap at 07:30Z.
    const std::vector<Case> cases = {
        {"2025-03-04T14:30", "America/New_York", "2025-03-04T19:30:00.000Z"},
        {"2025-07-04T15:30", "America/New_York", "2025-07-04T19:30:00.000Z"},
        // 02:30 does not exist on 2025-03-09 in New York; it still yields an instant.
        {"2025-03-09T02:30", "America/New_York", "2025-03-09T06:30:00.000Z"},
        {"2025-03-09T03:30", "America/New_York", "2025-03-09T07:30:00.000Z"},
        {"2025-11-02T01:30", "America/New_York", "2025-11-02T05:30:00.000Z"},
        {"2025-11-02T02:30", "America/New_York", "2025-11-02T07:30:00.000Z"},
        {"2025-03-04T14:30", "AUTO", "2025-03-04T05:30:00.000Z"},
        // Anything else is a date-time of its own.
        {"2025-03-04T14:30:00.000Z", "America/New_York", "2025-03-04T14:30:00.000Z"},
        {"2025-03-04T14:30:15", "America/New_York", "2025-03-04T05:30:15.000Z"},
        {"2025-03-04", "America/New_York", "2025-03-04T00:00:00.000Z"},
        {"2025-02-30T10:00", "America/New_York", std::nullopt},
        {"2025-03-04T24:00", "America/New_York", std::nullopt},
        {"soon", "America/New_York", std::nullopt},
        {"", "America/New_York", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zonedWallClockToInstant(c.text, c.zone), c.iso) << c.text << " " << c.zone;
    }
}

TEST(DateKeys, LocalAndUtcCalendarDates)
{
    const ScopedTz tz("Asia/Tokyo");
    // 20:00Z is 05:00 the next morning in Tokyo, so a mix-up of local and UTC dates shows as a
    // wrong day.
    const Instant t = at("2025-03-04T20:00:00.000Z");
    EXPECT_EQ(localDateKey(t), "2025-03-05");
    EXPECT_EQ(utcDateKey(t), "2025-03-04");
    EXPECT_EQ(wallClockText(localWallClock(t)), "2025-03-05T05:00");
}

} // namespace
} // namespace qm
