/*
 * Turns a period kind plus a day or an offset into a concrete span of local dates, with the
 * instants that bound it and a display label, and picks the trades whose result time falls inside.
 * reviewPeriod moves today's local date by the offset and hands the result to periodContaining,
 * which works out the first day, last day and label and then resolves both ends through
 * localInstant. Membership is tested on millisecond counts: instantMillis reads the text, and
 * instantInPeriod compares it with the stored start and end.
 */
#include "engine/periods.h"

#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"

#include <array>
#include <cstdio>

namespace qm {
namespace {

using namespace std::chrono;

constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kLongMonths = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};

// The zero padding matters because localInstant joins this text to a clock time and parses it
// again: 7 March 2025 becomes 2025-03-07.
std::string dateKey(year_month_day d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

// Wall-clock time on the computer's clock as an instant, the way a browser's Date resolves a
// time skipped or repeated by a daylight-saving change.
Instant localInstant(year_month_day d, const char* clock)
{
    // If the joined text cannot be parsed, the date's midnight in UTC is used, so the caller still
    // gets an instant on or near that day.
    return parseDateTime(dateKey(d) + "T" + clock).value_or(Instant{sys_days{d}});
}

std::string shortMonth(year_month_day d)
{
    // The month must be 1 to 12. The table starts at 0, so January reads entry 0, and month 0
    // would index far outside the table.
    return kShortMonths[static_cast<unsigned>(d.month()) - 1];
}

std::string weekLabel(year_month_day first, year_month_day last)
{
    char buf[64];
    // The year is printed once and comes from the last day, so a week running from 29 December
    // 2025 to 4 January 2026 reads "Dec 29 - Jan 4, 2026".
    std::snprintf(buf, sizeof buf, "%s %u - %s %u, %d", shortMonth(first).c_str(),
                  static_cast<unsigned>(first.day()), shortMonth(last).c_str(),
                  static_cast<unsigned>(last.day()), static_cast<int>(last.year()));
    return buf;
}

// Calendar arithmetic in months or years leaves the day number untouched and can give a date that
// does not exist. Such a date is pulled back to the last day of its own month, so 31 February 2025
// becomes 28 February. The month itself must be valid.
year_month_day clampDay(year_month_day d)
{
    if (d.ok()) {
        return d;
    }
    return year_month_day{year_month_day_last{d.year(), month_day_last{d.month()}}};
}

std::optional<std::int64_t> instantMillis(std::string_view text)
{
    // Text of 24 characters ending in Z has the length of a full UTC timestamp with milliseconds
    // and goes to isoMillis first. If that fails, the text still falls through to the general
    // parser below.
    if (text.size() == 24 && text.back() == 'Z') {
        if (auto ms = isoMillis(text)) {
            return ms;
        }
    }
    if (auto t = parseDateTime(text)) {
        // The raw tick count is returned as milliseconds, so this relies on Instant counting in
        // milliseconds, as does the comparison in instantInPeriod.
        return t->time_since_epoch().count();
    }
    return std::nullopt;
}

} // namespace

std::optional<PeriodKind> parsePeriodKind(std::string_view text)
{
    if (text == "week") {
        return PeriodKind::Week;
    }
    if (text == "month") {
        return PeriodKind::Month;
    }
    if (text == "year") {
        return PeriodKind::Year;
    }
    return std::nullopt;
}

std::string_view periodTypeWord(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Week:
        return "Weekly";
    case PeriodKind::Month:
        return "Monthly";
    case PeriodKind::Year:
        return "Yearly";
    }
    // Reached only when the value is none of the enumerators; it then reads as a week, as
    // periodFileWord does.
    return "Weekly";
}

std::string_view periodFileWord(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Week:
        return "weekly";
    case PeriodKind::Month:
        return "monthly";
    case PeriodKind::Year:
        return "yearly";
    }
    return "weekly";
}

year_month_day localDate(Instant t)
{
    const WallClock w = localWallClock(t);
    return year_month_day{year{w.year}, month{w.month}, day{w.day}};
}

std::optional<year_month_day> parseCalendarDate(std::string_view text)
{
    // The length test comes first, so the fixed positions read here and in the loop below are
    // inside the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (std::size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
            if (text[k] < '0' || text[k] > '9') {
                return std::nullopt;
            }
            parts[i] = parts[i] * 10 + (text[k] - '0');
        }
    }
    // Digits alone do not make a date: 2025-02-30 gets this far and is refused by ok(), while
    // 2024-02-29 passes because 2024 is a leap year.
    const year_month_day d{year{parts[0]}, month{static_cast<unsigned>(parts[1])},
                           day{static_cast<unsigned>(parts[2])}};
    return d.ok() ? std::optional<year_month_day>(d) : std::nullopt;
}

ReviewPeriod periodContaining(PeriodKind kind, year_month_day d)
{
    ReviewPeriod p;
    p.kind = kind;
    switch (kind) {
    case PeriodKind::Week: {
        const sys_days day{d};
        // c_encoding counts from Sunday as 0, and adding 6 modulo 7 makes Monday 0 and Sunday 6.
        // For Thursday 1 January 2026, (4 + 6) % 7 is 3, so the week starts on 29 December 2025.
        const unsigned sinceMonday = (weekday{day}.c_encoding() + 6) % 7;
        p.firstDay = year_month_day{day - days{sinceMonday}};
        p.lastDay = year_month_day{day - days{sinceMonday} + days{6}};
        p.label = weekLabel(p.firstDay, p.lastDay);
        break;
    }
    case PeriodKind::Month:
        p.firstDay = d.year() / d.month() / 1;
        // The "last" form lets the calendar find the month's length, leap years included.
        p.lastDay = year_month_day{year_month_day_last{d.year(), month_day_last{d.month()}}};
        p.label = std::string(kLongMonths[static_cast<unsigned>(d.month()) - 1]) + " " +
                  std::to_string(static_cast<int>(d.year()));
        break;
    case PeriodKind::Year:
        p.firstDay = d.year() / January / 1;
        p.lastDay = d.year() / December / 31;
        p.label = std::to_string(static_cast<int>(d.year()));
        break;
    }
    // Both ends are resolved separately from local clock times, so a period containing a
    // daylight-saving change is an hour shorter or longer than its days times 24. The offset is
    // left at its default of 0.
    p.start = localInstant(p.firstDay, "00:00:00.000");
    p.end = localInstant(p.lastDay, "23:59:59.999");
    return p;
}

ReviewPeriod reviewPeriod(PeriodKind kind, int offset, Instant now)
{
    offset = offset > 0 ? 0 : offset;
    const year_month_day today = localDate(now);
    year_month_day reference = today;
    switch (kind) {
    case PeriodKind::Week:
        reference = year_month_day{sys_days{today} + days{7 * offset}};
        break;
    case PeriodKind::Month:
        // From 31 March 2025 an offset of -1 first gives 31 February, which clampDay turns into 28
        // February. Steps past January carry into the year before.
        reference = clampDay(today + months{offset});
        break;
    case PeriodKind::Year:
        // The one date a year step can break is 29 February: from 2024 an offset of -1 gives 28
        // February 2023.
        reference = clampDay(today + years{offset});
        break;
    }
    ReviewPeriod p = periodContaining(kind, reference);
    // periodContaining knows nothing of offsets, so the limited value is stored here for
    // navigatorLabel to read.
    p.offset = offset;
    return p;
}

std::string navigatorLabel(const ReviewPeriod& period)
{
    return period.offset == 0 ? period.label + " (current)" : period.label;
}

std::optional<Instant> readInstant(std::string_view text)
{
    const auto ms = instantMillis(text);
    return ms ? std::optional<Instant>(Instant{milliseconds{*ms}}) : std::nullopt;
}

bool instantInPeriod(std::string_view instantText, const ReviewPeriod& period)
{
    const auto ms = instantMillis(instantText);
    // Unreadable text counts as outside the period. Both comparisons include equality, so a trade
    // in the last millisecond of the last day belongs to it.
    return ms && *ms >= period.start.time_since_epoch().count() &&
           *ms <= period.end.time_since_epoch().count();
}

std::vector<TradePtr> tradesInPeriod(std::span<const TradePtr> trades, const ReviewPeriod& period)
{
    std::vector<TradePtr> inside;
    for (const auto& t : trades) {
        // Null pointers are skipped before the trade is read.
        if (t && instantInPeriod(resultTimeText(*t), period)) {
            inside.push_back(t);
        }
    }
    return inside;
}

} // namespace qm
