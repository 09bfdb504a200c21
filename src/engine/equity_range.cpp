/*
 * Turns a chosen time range into a start instant, and that instant into an index on the equity
 * curve; having no start, as for All or a failed clock conversion, leads to the whole curve.
 */
#include "engine/equity_range.h"

#include <ctime>

namespace qm {

std::string_view equityRangeLabel(EquityRange range)
{
    switch (range) {
    case EquityRange::Days7:
        return "7D";
    case EquityRange::Days30:
        return "30D";
    case EquityRange::Days90:
        return "90D";
    case EquityRange::YearToDate:
        return "YTD";
    case EquityRange::All:
        break;
    }
    return "All";
}

std::optional<Instant> equityRangeStart(EquityRange range, Instant now)
{
    using Day = std::chrono::duration<std::int64_t, std::ratio<86400>>;
    switch (range) {
    case EquityRange::Days7:
        return now - Day(7);
    case EquityRange::Days30:
        return now - Day(30);
    case EquityRange::Days90:
        return now - Day(90);
    case EquityRange::YearToDate: {
        const std::time_t raw = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        std::tm parts{};
        if (localtime_r(&raw, &parts) == nullptr) {
            return std::nullopt;
        }
        std::tm start{};
        start.tm_year = parts.tm_year;
        start.tm_mon = 0;
        start.tm_mday = 1;
        // Lets mktime work out daylight saving for 1 January itself; today's flag would shift the
        // start by an hour while summer time is on.
        start.tm_isdst = -1;
        const std::time_t first = std::mktime(&start);
        if (first == static_cast<std::time_t>(-1)) {
            return std::nullopt;
        }
        return Instant(std::chrono::seconds(first));
    }
    case EquityRange::All:
        break;
    }
    return std::nullopt;
}

std::size_t equityRangeCut(TradeList scope, std::optional<Instant> start)
{
    if (!start) {
        return 0;
    }
    std::size_t closed = 0;
    std::size_t before = 0;
    for (const auto& p : scope) {
        if (!p || !p->pnl) {
            continue;
        }
        ++closed;
        const auto t = resultTime(*p);
        // A closed trade without a result time counts as before the start.
        if (!t || *t < *start) {
            ++before;
        }
    }
    // With 3 of 5 closed trades before the start, the cut is 3, the fourth point; with all 5
    // before it, 5 would lie past the end.
    return before >= closed ? 0 : before;
}

} // namespace qm
