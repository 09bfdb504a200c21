#pragma once
// The trader's clocks: the computer's local zone, the trading time zone of the settings, New York
// for the 5 PM reset, and the trading day that resets on the chosen schedule.
//
// The computer's zone is the process's local zone (the TZ variable when set, else the system's).

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// "AUTO" or empty: the computer's zone name, "America/New_York" when the computer reports none;
// anything else unchanged.
std::string resolveTradingZone(std::string_view setting);

// Whether the tz database knows the zone ("Europe/Berlin", "UTC").
bool isZoneName(std::string_view name);

// The wall-clock text yyyy-MM-ddTHH:mm of an instant in a zone (24-hour clock). An empty instant
// means now; an unreadable one gives now on the computer's own clock in that form.
std::string instantToZonedWallClock(std::string_view isoInstant, std::string_view zone, Instant now);

// Text of the exact form yyyy-MM-ddTHH:mm read as wall-clock time in the zone (two-step offset
// correction, valid across daylight-saving changes) and returned as an ISO instant; any other
// text is read as a date-time in its own right; empty or unreadable gives nothing.
std::optional<std::string> zonedWallClockToInstant(std::string_view text, std::string_view zone);

// Calendar dates yyyy-MM-dd of an instant: in the computer's zone, in UTC.
std::string localDateKey(Instant t);
std::string utcDateKey(Instant t);

struct ResetTime {
    int hour = 17;
    int minute = 0;
};
// "HH:MM"; the minute defaults to 0; empty or out of range gives 17:00.
ResetTime parseResetTime(std::string_view text);

struct TradingDayWindow {
    Instant start;
    Instant end; // exclusive
};
TradingDayWindow tradingDayWindow(const Settings& settings, Instant now);
// Changes exactly when the trading day rolls over ("NY_5PM_2026-03-09", or a local date).
std::string tradingDayKey(Instant now, const Settings& settings);
Instant nextReset(const Settings& settings, Instant now);
// The trade has a closedAt that parses and falls inside today's window.
bool closedToday(const Trade& trade, const Settings& settings, Instant now);
// The same against a window computed once, for callers walking many trades.
bool closedWithin(const Trade& trade, const TradingDayWindow& window);

// Reads a date-time as a browser's Date does for the ISO forms: with `Z` or an offset as that
// instant, without zone designator as the computer's wall-clock time, a bare yyyy-MM-dd as
// midnight UTC. Nothing for anything else.
std::optional<Instant> parseDateTime(std::string_view text);

struct WallClock {
    int year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// The computer's wall clock at an instant.
WallClock localWallClock(Instant t);
// The computer's zone's offset from UTC at an instant (what localWallClock adds).
std::chrono::seconds localUtcOffset(Instant t);
// yyyy-MM-ddTHH:mm
std::string wallClockText(const WallClock& w);

} // namespace qm
