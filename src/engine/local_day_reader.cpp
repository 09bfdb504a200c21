#include "engine/local_day_reader.h"

#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"

#include <chrono>
#include <cstdio>

namespace qm {

namespace {

constexpr std::int64_t kDayMillis = 86'400'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t offsetMillisAt(std::int64_t utcMillis)
{
    const Instant t{std::chrono::milliseconds{utcMillis}};
    return std::chrono::duration_cast<std::chrono::milliseconds>(localUtcOffset(t)).count();
}

} // namespace

std::int64_t LocalDayReader::dayNumber(std::int64_t utcMillis)
{
    const std::int64_t utcDay = floorDiv(utcMillis, kDayMillis);
    if (utcDay != utcDay_) {
        // Zones change their offset at most twice a year and never twice in a day: the same offset
        // at both ends of the day holds for all of it.
        utcDay_ = utcDay;
        offsetMillis_ = offsetMillisAt(utcDay * kDayMillis);
        steady_ = offsetMillisAt(utcDay * kDayMillis + kDayMillis - 1000) == offsetMillis_;
    }
    // The offset is looked up at whole seconds, as the wall clock does.
    const std::int64_t offset = steady_ ? offsetMillis_ : offsetMillisAt(floorDiv(utcMillis, 1000) * 1000);
    return floorDiv(utcMillis + offset, kDayMillis);
}

std::optional<std::int64_t> LocalDayReader::dayOfIso(std::string_view text)
{
    if (const auto millis = canonicalMillis(text)) {
        return dayNumber(*millis);
    }
    const auto at = parseIso(text);
    if (!at) {
        return std::nullopt;
    }
    return dayNumber(at->time_since_epoch().count());
}

std::optional<std::int64_t> LocalDayReader::resultDay(const Trade& t)
{
    return dayOfIso(resultTimeText(t));
}

std::string LocalDayReader::dayKey(std::int64_t day)
{
    const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::days{day}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

} // namespace qm
