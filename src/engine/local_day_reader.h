#pragma once
// Local calendar days of many instants on the computer's clock, for walks over long journals. The
// zone's offset is looked up once per UTC day and reused for every instant of that day while the
// offset holds all day, instead of once per trade; a day with a clock change is read instant by
// instant. The results are exactly those of localDateKey, localWallClock and shortDate.

#include "model/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class LocalDayReader
{
public:
    // Days since 1970-01-01 of the local date of an instant given in milliseconds since the epoch.
    std::int64_t dayNumber(std::int64_t utcMillis);
    // The local date (days since 1970-01-01) of a stored time, nothing when the text does not read
    // as a time. Texts with a zone designator or a bare date read as parseIso reads them.
    std::optional<std::int64_t> dayOfIso(std::string_view text);
    // The trade's result time (closedAt, else openedAt) on the local calendar; localDayKey's day.
    std::optional<std::int64_t> resultDay(const Trade& t);

    // yyyy-MM-dd of a day number.
    static std::string dayKey(std::int64_t day);

private:
    std::int64_t utcDay_ = INT64_MIN;
    std::int64_t offsetMillis_ = 0;
    bool steady_ = false; // one offset holds for the whole UTC day
};

} // namespace qm
