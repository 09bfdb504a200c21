#include "engine/trading_time.h"

#include <date/tz.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace qm {
namespace {

using namespace std::chrono;
using LocalMs = local_time<milliseconds>;

constexpr std::string_view kNewYork = "America/New_York";

// A zone is either one of the tz database or, when `tz` is null, the computer's own zone as the C
// library sees it. The C library follows TZ in every form it takes (names, paths, POSIX rules),
// which the database cannot.
struct Zone {
    const date::time_zone* tz = nullptr;
};

const date::time_zone* findZone(std::string_view name)
{
    try {
        return date::locate_zone(name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

Zone newYork()
{
    static const date::time_zone* const zone = findZone(kNewYork);
    return Zone{zone};
}

seconds offsetAt(Zone zone, Instant t)
{
    const auto s = floor<seconds>(t);
    if (zone.tz != nullptr) {
        return zone.tz->get_info(s).offset;
    }
    const std::time_t raw = static_cast<std::time_t>(s.time_since_epoch().count());
    std::tm parts{};
    if (localtime_r(&raw, &parts) == nullptr) {
        return seconds{0};
    }
    return seconds{parts.tm_gmtoff};
}

LocalMs toWall(Zone zone, Instant t)
{
    return LocalMs{(t + offsetAt(zone, t)).time_since_epoch()};
}

Instant asUtc(LocalMs wall)
{
    return Instant{wall.time_since_epoch()};
}

// Wall-clock time to an instant the way a browser's Date does it: an ambiguous time (clocks set
// back) is its earlier instant, a skipped time (clocks set forward) is read with the offset in
// force before the change, so it lands after the gap.
Instant wallToInstant(Zone zone, LocalMs wall)
{
    const Instant guess = asUtc(wall);
    const seconds before = offsetAt(zone, guess - days{1});
    const seconds after = offsetAt(zone, guess + days{1});
    const Instant first = guess - before;
    const Instant second = guess - after;
    const bool firstHolds = offsetAt(zone, first) == before;
    const bool secondHolds = offsetAt(zone, second) == after;
    if (firstHolds && secondHolds) {
        return std::min(first, second);
    }
    if (secondHolds) {
        return second;
    }
    return first;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The zone name in a TZ value or a link target: "America/Chicago", ":America/Chicago" and
// "/usr/share/zoneinfo/America/Chicago" all name America/Chicago.
std::string zoneNameFrom(std::string_view text)
{
    if (!text.empty() && text.front() == ':') {
        text.remove_prefix(1);
    }
    constexpr std::string_view marker = "zoneinfo/";
    if (const auto pos = text.rfind(marker); pos != std::string_view::npos) {
        text.remove_prefix(pos + marker.size());
    }
    return std::string(text);
}

// The system's configured zone, read once: the machine's setting does not change under a
// running process in any way the C library would notice either.
const std::optional<std::string>& systemZoneName()
{
    static const std::optional<std::string> name = []() -> std::optional<std::string> {
        char target[4096];
        const ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
        if (n > 0) {
            const std::string zone = zoneNameFrom(std::string_view(target, static_cast<std::size_t>(n)));
            if (!zone.empty()) {
                return zone;
            }
        }
        std::ifstream file("/etc/timezone");
        std::string line;
        if (file && std::getline(file, line)) {
            if (const std::string_view name = trim(line); !name.empty()) {
                return std::string(name);
            }
        }
        return std::nullopt;
    }();
    return name;
}

// The name the computer reports for its zone: TZ when set (an empty TZ is UTC to the C
// library), else the system's configuration.
std::optional<std::string> computerZoneName()
{
    if (const char* tz = std::getenv("TZ"); tz != nullptr) {
        const std::string name = zoneNameFrom(tz);
        return name.empty() ? std::string("UTC") : name;
    }
    return systemZoneName();
}

// A zone setting as a zone. AUTO is the computer's own clock (New York when the computer names no
// zone); a name the database does not know also falls back to the computer's clock, so a damaged
// setting shows local times rather than nothing.
Zone zoneFor(std::string_view setting)
{
    if (setting.empty() || setting == "AUTO") {
        return std::getenv("TZ") != nullptr || systemZoneName() ? Zone{} : newYork();
    }
    thread_local std::string cachedName;
    thread_local const date::time_zone* cachedZone = nullptr;
    thread_local bool cached = false;
    if (!cached || cachedName != setting) {
        cachedName.assign(setting);
        cachedZone = findZone(setting);
        cached = true;
    }
    return Zone{cachedZone};
}

WallClock wallClockOf(LocalMs wall)
{
    const auto day = floor<days>(wall);
    const year_month_day ymd{sys_days{day.time_since_epoch()}};
    const hh_mm_ss<milliseconds> tod{wall - day};
    WallClock w;
    w.year = static_cast<int>(ymd.year());
    w.month = static_cast<unsigned>(ymd.month());
    w.day = static_cast<unsigned>(ymd.day());
    w.hour = static_cast<int>(tod.hours().count());
    w.minute = static_cast<int>(tod.minutes().count());
    w.second = static_cast<int>(tod.seconds().count());
    return w;
}

std::string dateText(local_days day)
{
    const year_month_day ymd{sys_days{day.time_since_epoch()}};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int digitsValue(std::string_view s)
{
    int v = 0;
    for (const char c : s) {
        v = v * 10 + (c - '0');
        if (v > 100000) {
            return v; // out of range anyway; stop before overflow
        }
    }
    return v;
}

// yyyy-MM-ddTHH:mm exactly, as a date-time input writes it.
bool isWallClockForm(std::string_view s)
{
    if (s.size() != 16 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':') {
        return false;
    }
    for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u}) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

bool isLocalSchedule(DailyResetSchedule s)
{
    return s == DailyResetSchedule::LocalMidnight || s == DailyResetSchedule::CustomLocal;
}

ResetTime resetTimeOf(const Settings& settings)
{
    if (settings.dailyResetSchedule == DailyResetSchedule::LocalMidnight) {
        return ResetTime{0, 0};
    }
    return parseResetTime(settings.customDailyResetTime);
}

// The New York session date: the New York calendar date, or the day before when it is not yet
// 17:00 there.
struct NewYorkClock {
    local_days date;
    bool afterReset;
};

NewYorkClock newYorkClock(Instant now)
{
    const LocalMs wall = toWall(newYork(), now);
    const auto date = floor<days>(wall);
    return NewYorkClock{date, wall - date >= hours{17}};
}

Instant newYorkFivePm(local_days date)
{
    return wallToInstant(newYork(), LocalMs{date} + hours{17});
}

local_days localSessionDate(Instant now, ResetTime reset)
{
    const LocalMs wall = toWall(Zone{}, now);
    const auto date = floor<days>(wall);
    const auto resetOffset = hours{reset.hour} + minutes{reset.minute};
    return wall - date < resetOffset ? date - days{1} : date;
}

} // namespace

std::string resolveTradingZone(std::string_view setting)
{
    if (setting.empty() || setting == "AUTO") {
        return computerZoneName().value_or(std::string(kNewYork));
    }
    return std::string(setting);
}

std::optional<Instant> parseDateTime(std::string_view text)
{
    const std::string_view s = trim(text);
    const std::optional<Instant> read = parseIso(s);
    if (!read || s.size() == 10) {
        return read;
    }
    if (s.find_first_of("Zz+-", 11) != std::string_view::npos) {
        return read;
    }
    // Without a zone designator the fields are the computer's wall clock.
    return wallToInstant(Zone{}, LocalMs{read->time_since_epoch()});
}

WallClock localWallClock(Instant t)
{
    return wallClockOf(toWall(Zone{}, t));
}

seconds localUtcOffset(Instant t)
{
    return offsetAt(Zone{}, t);
}

std::string wallClockText(const WallClock& w)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d", w.year, w.month, w.day, w.hour, w.minute);
    return buf;
}

std::string instantToZonedWallClock(std::string_view isoInstant, std::string_view zone, Instant now)
{
    Instant t = now;
    if (!isoInstant.empty()) {
        const std::optional<Instant> read = parseDateTime(isoInstant);
        if (!read) {
            return wallClockText(localWallClock(now));
        }
        t = *read;
    }
    return wallClockText(wallClockOf(toWall(zoneFor(zone), t)));
}

bool isZoneName(std::string_view name)
{
    return !name.empty() && findZone(name) != nullptr;
}

std::optional<std::string> zonedWallClockToInstant(std::string_view text, std::string_view zone)
{
    if (text.empty()) {
        return std::nullopt;
    }
    if (!isWallClockForm(text)) {
        const std::optional<Instant> read = parseDateTime(text);
        return read ? std::optional<std::string>(toIso(*read)) : std::nullopt;
    }
    const int y = digitsValue(text.substr(0, 4));
    const unsigned mo = static_cast<unsigned>(digitsValue(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(digitsValue(text.substr(8, 2)));
    const int h = digitsValue(text.substr(11, 2));
    const int mi = digitsValue(text.substr(14, 2));
    const year_month_day ymd{year{y}, month{mo}, day{d}};
    if (!ymd.ok() || h > 23 || mi > 59) {
        return std::nullopt;
    }
    // Read the fields as UTC, then correct by the zone's offset twice: the offset at the guess,
    // then the offset at the guess moved by it. The second look lands on the right side of a
    // daylight-saving change; a skipped time still yields a real instant.
    const Zone z = zoneFor(zone);
    const Instant guess = Instant{sys_days{ymd}} + hours{h} + minutes{mi};
    const seconds first = offsetAt(z, guess);
    const seconds second = offsetAt(z, guess - first);
    return toIso(guess - second);
}

std::string localDateKey(Instant t)
{
    return dateText(floor<days>(toWall(Zone{}, t)));
}

std::string utcDateKey(Instant t)
{
    return dateText(local_days{floor<days>(t).time_since_epoch()});
}

ResetTime parseResetTime(std::string_view text)
{
    const ResetTime fallback{};
    const std::string_view all = trim(text);
    if (all.empty()) {
        return fallback;
    }
    const auto colon = all.find(':');
    const std::string_view hourText = all.substr(0, colon);
    std::string_view minuteText;
    if (colon != std::string_view::npos) {
        minuteText = all.substr(colon + 1);
        minuteText = minuteText.substr(0, minuteText.find(':'));
    }
    if (!allDigits(hourText) || (!minuteText.empty() && !allDigits(minuteText))) {
        return fallback;
    }
    const int hour = digitsValue(hourText);
    const int minute = minuteText.empty() ? 0 : digitsValue(minuteText);
    if (hour > 23 || minute > 59) {
        return fallback;
    }
    return ResetTime{hour, minute};
}

TradingDayWindow tradingDayWindow(const Settings& settings, Instant now)
{
    if (isLocalSchedule(settings.dailyResetSchedule)) {
        const ResetTime reset = resetTimeOf(settings);
        const auto resetOffset = hours{reset.hour} + minutes{reset.minute};
        const local_days today = floor<days>(toWall(Zone{}, now));
        Instant start = wallToInstant(Zone{}, LocalMs{today} + resetOffset);
        local_days startDay = today;
        if (now < start) {
            startDay = today - days{1};
            start = wallToInstant(Zone{}, LocalMs{startDay} + resetOffset);
        }
        return TradingDayWindow{start, wallToInstant(Zone{}, LocalMs{startDay + days{1}} + resetOffset)};
    }
    const NewYorkClock ny = newYorkClock(now);
    const Instant start = newYorkFivePm(ny.afterReset ? ny.date : ny.date - days{1});
    return TradingDayWindow{start, start + hours{24}};
}

std::string tradingDayKey(Instant now, const Settings& settings)
{
    switch (settings.dailyResetSchedule) {
    case DailyResetSchedule::LocalMidnight:
        return localDateKey(now);
    case DailyResetSchedule::CustomLocal:
        return dateText(localSessionDate(now, resetTimeOf(settings)));
    case DailyResetSchedule::NewYork5pm:
        break;
    }
    const NewYorkClock ny = newYorkClock(now);
    return "NY_5PM_" + dateText(ny.afterReset ? ny.date : ny.date - days{1});
}

Instant nextReset(const Settings& settings, Instant now)
{
    if (isLocalSchedule(settings.dailyResetSchedule)) {
        const ResetTime reset = resetTimeOf(settings);
        const auto resetOffset = hours{reset.hour} + minutes{reset.minute};
        const local_days today = floor<days>(toWall(Zone{}, now));
        const Instant todayReset = wallToInstant(Zone{}, LocalMs{today} + resetOffset);
        return todayReset > now ? todayReset : wallToInstant(Zone{}, LocalMs{today + days{1}} + resetOffset);
    }
    const NewYorkClock ny = newYorkClock(now);
    return newYorkFivePm(ny.afterReset ? ny.date + days{1} : ny.date);
}

bool closedWithin(const Trade& trade, const TradingDayWindow& window)
{
    if (!trade.closedAt) {
        return false;
    }
    const std::optional<Instant> closed = parseDateTime(*trade.closedAt);
    return closed && *closed >= window.start && *closed < window.end;
}

bool closedToday(const Trade& trade, const Settings& settings, Instant now)
{
    return closedWithin(trade, tradingDayWindow(settings, now));
}

} // namespace qm
