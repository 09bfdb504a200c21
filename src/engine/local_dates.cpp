/*
 * Writes instants as month-first dates, with or without a 12-hour time, after converting them to
 * the computer's wall clock. The two functions that take stored text parse it first and give an
 * empty string when that fails.
 */
#include "engine/local_dates.h"

#include "engine/periods.h"
#include "engine/trading_time.h"

#include <cstdio>

namespace qm {

std::string localDateText(Instant t)
{
    const WallClock w = localWallClock(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u/%u/%d", w.month, w.day, w.year);
    return buf;
}

std::string localDateTimeText(Instant t)
{
    const WallClock w = localWallClock(t);
    // Hours 0 and 12 both leave a remainder of 0 and are shown as 12; hour 14 becomes 2 PM.
    const int hour12 = w.hour % 12 == 0 ? 12 : w.hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u/%u/%d, %d:%02d:%02d %s", w.month, w.day, w.year, hour12, w.minute,
                  w.second, w.hour < 12 ? "AM" : "PM");
    return buf;
}

std::string localDateOf(std::string_view instantText)
{
    const auto t = readInstant(instantText);
    return t ? localDateText(*t) : std::string();
}

std::string localDateTimeOf(std::string_view instantText)
{
    const auto t = readInstant(instantText);
    return t ? localDateTimeText(*t) : std::string();
}

} // namespace qm
