/*
 * Converts between UTC instants and ISO-8601 text at millisecond precision. Writing splits the
 * instant into a calendar day and a time of day. Reading walks the text from left to right by
 * position and returns nothing at the first part that does not fit. No state is kept between
 * calls.
 */
#include "model/time.h"

#include <cstdio>

namespace qm {
namespace {

using namespace std::chrono;

// Reads exactly `count` ASCII digits from `pos`. A range past the end simply fails, so parseIso
// may ask before it has checked the length; `out` is written only on success.
bool digits(std::string_view s, std::size_t pos, std::size_t count, int& out)
{
    if (pos + count > s.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

} // namespace

Instant systemNow() { return time_point_cast<milliseconds>(system_clock::now()); }

std::string toIso(Instant t)
{
    // floor, not a cast: one millisecond before 1970 must fall on 1969-12-31 at 23:59:59.999,
    // where rounding towards zero would give 1970-01-01 and a negative time of day.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> tod{t - day};
    char buf[40];
    const int y = static_cast<int>(ymd.year());
    if (y < 0 || y > 9999) {
        // Outside four-digit years JavaScript writes six digits with a sign; such instants never
        // come from a form, but keep the text unambiguous.
        std::snprintf(buf, sizeof buf, "%+07d-%02u-%02uT%02d:%02d:%02d.%03dZ", y,
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                      static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                      static_cast<int>(tod.seconds().count()), static_cast<int>(tod.subseconds().count()));
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", y,
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                      static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                      static_cast<int>(tod.seconds().count()), static_cast<int>(tod.subseconds().count()));
    }
    return buf;
}

std::optional<Instant> parseIso(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    int y = 0, mo = 0, d = 0;
    // The length test has to come before s[4] and s[7] are read, since the first digits call
    // proves only four characters.
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d)) {
        return std::nullopt;
    }
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Catches dates whose digits are fine but which do not exist, such as 2025-02-30.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    Instant result = time_point_cast<milliseconds>(sys_days{ymd});
    if (s.size() == 10) {
        return result;
    }
    if (s[10] != 'T' && s[10] != ' ') {
        return std::nullopt;
    }
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (!digits(s, 11, 2, h) || s.size() < 16 || s[13] != ':' || !digits(s, 14, 2, mi)) {
        return std::nullopt;
    }
    std::size_t pos = 16;
    if (pos < s.size() && s[pos] == ':') {
        if (!digits(s, pos + 1, 2, sec)) {
            return std::nullopt;
        }
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            std::size_t start = pos;
            int scale = 100;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                // The first three fraction digits weigh 100, 10 and 1, so .5 gives 500 ms and
                // .1234 gives 123; later digits are skipped, not rounded.
                if (scale > 0) {
                    ms += (s[pos] - '0') * scale;
                    scale /= 10;
                }
                ++pos;
            }
            if (pos == start) {
                return std::nullopt;
            }
        }
    }
    // Hour 24 passes only as exactly 24:00, which the sum below turns into midnight of the next
    // day. Second 60 is refused.
    if (h > 24 || mi > 59 || sec > 59 || (h == 24 && (mi != 0 || sec != 0 || ms != 0))) {
        return std::nullopt;
    }
    result += hours{h} + minutes{mi} + seconds{sec} + milliseconds{ms};
    if (pos == s.size()) {
        return result;
    }
    if (s[pos] == 'Z' || s[pos] == 'z') {
        return pos + 1 == s.size() ? std::optional<Instant>(result) : std::nullopt;
    }
    if (s[pos] == '+' || s[pos] == '-') {
        const int sign = s[pos] == '+' ? 1 : -1;
        int oh = 0, om = 0;
        if (!digits(s, pos + 1, 2, oh)) {
            return std::nullopt;
        }
        std::size_t p = pos + 3;
        if (p < s.size() && s[p] == ':') {
            ++p;
        }
        if (!digits(s, p, 2, om) || p + 2 != s.size() || oh > 23 || om > 59) {
            return std::nullopt;
        }
        // Local time minus its offset is UTC: 14:30+02:00 becomes 12:30Z and 14:30-05:00 becomes
        // 19:30Z.
        return result - sign * (hours{oh} + minutes{om});
    }
    return std::nullopt;
}

} // namespace qm
