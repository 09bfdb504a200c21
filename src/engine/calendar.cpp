/*
 * Groups closed trades under the text of their local day and answers the month calendar's
 * questions from that one ordered map. A full build or an incremental update produces the index;
 * the grid, the day list, the month check and the year choices then only read it. Day texts have
 * the form yyyy-MM-dd, so their order as text serves as date order and a year or month is a prefix
 * that can be searched for. The remaining functions are independent of the index and turn months,
 * counts, day keys and trade times into display text.
 */
#include "engine/calendar.h"

#include "engine/local_day_reader.h"
#include "engine/periods.h"
#include "engine/time_order.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace qm {
namespace {

using namespace std::chrono;

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
// Indexed by weekday::c_encoding(), which counts from Sunday as 0, so Sunday has to stay first.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};

// Above this many changed trades an update reads the whole list again.
constexpr std::size_t kUpdateLimit = 256;

// Zero padding matters twice: the grid finds a day by exact text, and the map's text order must
// follow the dates. Unpadded, "2025-10-01" would sort before "2025-9-30".
std::string dateKey(year_month_day d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return buf;
}

// Spelled like the first seven characters of a day key, so it sorts just before the month's days
// and matches them as a prefix.
std::string monthPrefix(CalendarMonth m)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u", m.year, m.month);
    return buf;
}

// Only exactly 1 takes the singular, so zero reads "0 trades".
std::string plural(int n, std::string_view one, std::string_view many)
{
    std::string text = std::to_string(n);
    text += ' ';
    text += n == 1 ? one : many;
    return text;
}

// The day a closed trade stands on; empty for an open trade or an unreadable time.
std::string dayOf(const Trade& t)
{
    // Updates file trades under this key while a full build takes its key from LocalDayReader; the
    // two texts must agree, or an update would split one day into two entries.
    return t.pnl ? localDayKey(t) : std::string();
}

} // namespace

CalendarMonth calendarMonthOf(Instant now)
{
    const year_month_day d = localDate(now);
    return {static_cast<int>(d.year()), static_cast<unsigned>(d.month())};
}

// Works on a running month count, year * 12 + (month - 1). January 2025 with delta -1 gives 24299,
// which is year 2024, remainder 11, so December 2024. For a negative count the division is shifted
// by 11 to round down instead of toward zero, which keeps the remainder in 0..11.
CalendarMonth stepMonth(CalendarMonth m, int delta)
{
    const int index = m.year * 12 + static_cast<int>(m.month) - 1 + delta;
    const int year = index >= 0 ? index / 12 : (index - 11) / 12;
    return {year, static_cast<unsigned>(index - year * 12 + 1)};
}

std::string_view fullMonthName(unsigned month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : std::string_view();
}

std::string calendarMonthTitle(CalendarMonth m)
{
    return std::string(fullMonthName(m.month)) + ' ' + std::to_string(m.year);
}

CalendarDayIndex calendarDayIndex(TradeList trades)
{
    // Grouped by day number first (a day's text is made once, not once per trade), each day's
    // trades in list order.
    LocalDayReader reader;
    // The order of this map does not matter: the ordered map built from it sorts the days, and
    // each list is already in list order.
    std::unordered_map<std::int64_t, std::vector<TradePtr>> byDay;
    forEachTrade<kTimeFields | kFigureFields>(trades, [&](const TradePtr& t) {
        if (!t->pnl) {
            return;
        }
        if (const auto day = reader.resultDay(*t)) {
            byDay[*day].push_back(t);
        }
    });
    CalendarDayIndex index;
    for (auto& [day, list] : byDay) {
        index.days.emplace(LocalDayReader::dayKey(day), std::move(list));
    }
    return index;
}

// `previous` must be the index of `before`, because days without a changed trade are taken from it
// unchecked. The changed stretch is found by pointer, the days it touches are dropped, and just
// those days are refilled from `after`.
CalendarDayIndex updateCalendarDayIndex(CalendarDayIndex previous, TradeList before, TradeList after)
{
    // A commit replaces, adds or removes a few records and keeps every other one by pointer, in
    // the same order: the lists agree on a common head and a common tail, and the changed records
    // lie between them.
    std::size_t head = 0;
    const std::size_t shortest = std::min(before.size(), after.size());
    while (head < shortest && before[head] == after[head]) {
        ++head;
    }
    std::size_t tail = 0;
    // The tail may not reach into the head. With before [A, B] and after [A, B, B] the head is 2;
    // counting the last B as tail too would make the size of the removed stretch wrap below zero.
    while (tail < shortest - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
        ++tail;
    }
    const TradeList removed = before.subspan(head, before.size() - head - tail);
    const TradeList added = after.subspan(head, after.size() - head - tail);
    if (removed.size() + added.size() > kUpdateLimit) {
        return calendarDayIndex(after);
    }

    CalendarDayIndex index = std::move(previous);
    std::unordered_set<const Trade*> gone;
    std::vector<std::string> touched;
    for (const TradePtr& t : removed) {
        if (!t) {
            continue;
        }
        // Both the old and the new record contribute their day, so a trade that moves from one day
        // to another has both days rebuilt.
        gone.insert(t.get());
        if (std::string key = dayOf(*t); !key.empty()) {
            touched.push_back(std::move(key));
        }
    }
    for (const TradePtr& t : added) {
        if (!t) {
            continue;
        }
        if (std::string key = dayOf(*t); !key.empty()) {
            touched.push_back(std::move(key));
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    // Happens when the changed records are all open or have no readable time; none of them appears
    // in the index.
    if (touched.empty()) {
        return index;
    }

    // The touched days are gathered again in list order: one pass comparing pointers, reading no
    // trade. A trade that was removed from one place and added at another counts by where it is now.
    std::unordered_set<const Trade*> wanted;
    for (const std::string& key : touched) {
        if (auto it = index.days.find(key); it != index.days.end()) {
            for (const TradePtr& t : it->second) {
                if (!gone.contains(t.get())) {
                    wanted.insert(t.get());
                }
            }
            // The whole entry goes before refilling, so a day that lost its last trade leaves no
            // empty list behind; readers take an existing entry to mean the day has trades.
            index.days.erase(it);
        }
    }
    for (const TradePtr& t : added) {
        if (t) {
            wanted.insert(t.get());
        }
    }
    // Walking the full list rather than appending the added trades puts a new trade between its
    // day's older ones where the list has it.
    for (const TradePtr& t : after) {
        if (t && wanted.contains(t.get())) {
            if (std::string key = dayOf(*t); !key.empty()) {
                index.days[std::move(key)].push_back(t);
            }
        }
    }
    return index;
}

std::vector<TradePtr> calendarDayTrades(const CalendarDayIndex& index, std::string_view dayKey)
{
    const auto it = index.days.find(dayKey);
    if (it == index.days.end()) {
        return {};
    }
    const std::vector<TradePtr>& trades = it->second;
    std::vector<TradePtr> ordered;
    ordered.reserve(trades.size());
    for (const std::uint32_t i : timeOrder(trades)) {
        ordered.push_back(trades[i]);
    }
    return ordered;
}

// Expects a month in 1..12. Cells from neighbouring months get their figures too and differ only
// in inMonth.
std::vector<CalendarCell> calendarGrid(const CalendarDayIndex& index, CalendarMonth m)
{
    const year_month first{year{m.year}, month{m.month}};
    const sys_days firstDay{first / day{1}};
    const sys_days lastDay{first / last};
    // January 2025 starts on a Wednesday (3) and ends on a Friday (5), so the grid runs from
    // December 29 to February 1: 35 cells, five rows.
    const sys_days from = firstDay - days{weekday{firstDay}.c_encoding()};
    const sys_days to = lastDay + days{6 - weekday{lastDay}.c_encoding()};
    std::vector<CalendarCell> cells;
    // Six rows of seven is the largest grid a month can need.
    cells.reserve(42);
    for (sys_days d = from; d <= to; d += days{1}) {
        const year_month_day ymd{d};
        CalendarCell cell;
        cell.dayKey = dateKey(ymd);
        cell.dayOfMonth = static_cast<unsigned>(ymd.day());
        cell.inMonth = ymd.year() == first.year() && ymd.month() == first.month();
        if (auto it = index.days.find(cell.dayKey); it != index.days.end()) {
            cell.stats = dayStats(it->second);
            // A day that nets exactly zero counts as positive; a day without an entry keeps the
            // neutral default.
            cell.tone = cell.stats->netPnl >= 0 ? DayTone::Positive : DayTone::Negative;
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

bool monthHasTrades(const CalendarDayIndex& index, CalendarMonth m)
{
    const std::string prefix = monthPrefix(m);
    // The first key not below the prefix is either the month's earliest day or something later, so
    // one look decides.
    const auto it = index.days.lower_bound(prefix);
    return it != index.days.end() && it->first.starts_with(prefix);
}

std::string noTradesInMonthText(CalendarMonth m)
{
    return "No closed trades in " + calendarMonthTitle(m) +
           ". Use the month and year selectors to jump to a period with trades, or Today to come back.";
}

std::vector<int> calendarYears(const CalendarDayIndex& index, int displayedYear, int currentYear)
{
    // Starting with these two keeps the choices non-empty and the displayed year selectable even
    // when the index is empty.
    std::vector<int> years = {currentYear, displayedYear};
    // Keys are ordered, so each year is met once as a run; jump from run to run.
    auto it = index.days.begin();
    while (it != index.days.end()) {
        const std::string& key = it->first;
        int year = 0;
        if (key.size() < 4 || std::sscanf(key.c_str(), "%4d", &year) != 1) {
            ++it;
            continue;
        }
        years.push_back(year);
        char next[16];
        std::snprintf(next, sizeof next, "%04d", year + 1);
        it = index.days.lower_bound(std::string_view(next));
    }
    std::sort(years.begin(), years.end(), std::greater<>());
    // unique drops only equal neighbours, so it relies on the sort before it; the current and
    // displayed years are often the same.
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

std::string dayTradeCountText(int n)
{
    return plural(n, "trade", "trades");
}

std::string violationCountText(int n)
{
    return plural(n, "violation", "violations");
}

std::string dayDetailTitle(std::string_view dayKey)
{
    const auto d = parseCalendarDate(dayKey);
    if (!d) {
        return std::string(dayKey);
    }
    const weekday wd{sys_days{*d}};
    return std::string(kWeekdayNames[wd.c_encoding()]) + ", " +
           std::string(fullMonthName(static_cast<unsigned>(d->month()))) + ' ' +
           std::to_string(static_cast<unsigned>(d->day())) + ", " +
           std::to_string(static_cast<int>(d->year()));
}

std::string dayViolationBanner(int violations)
{
    return std::to_string(violations) + (violations == 1 ? " rule violation" : " rule violations") +
           " this day";
}

std::string tradeDurationText(const Trade& t)
{
    if (!t.closedAt) {
        return "-";
    }
    const auto opened = isoMillis(t.openedAt);
    const auto closed = isoMillis(*t.closedAt);
    // Equal times pass this check and read "0s".
    if (!opened || !closed || *closed < *opened) {
        return "-";
    }
    // Part seconds are cut off. The text shows at most the two largest units and drops the rest
    // without rounding: 93784 seconds is 1 day, 2 hours, 3 minutes and 4 seconds and reads "1d
    // 2h", while 3600 seconds reads "1h 0m".
    const std::int64_t s = (*closed - *opened) / 1000;
    const std::int64_t dayCount = s / 86400;
    const std::int64_t hours = (s % 86400) / 3600;
    const std::int64_t minutes = (s % 3600) / 60;
    const std::int64_t seconds = s % 60;
    if (dayCount > 0) {
        return std::to_string(dayCount) + "d " + std::to_string(hours) + 'h';
    }
    if (hours > 0) {
        return std::to_string(hours) + "h " + std::to_string(minutes) + 'm';
    }
    if (minutes > 0) {
        return std::to_string(minutes) + "m " + std::to_string(seconds) + 's';
    }
    return std::to_string(seconds) + 's';
}

} // namespace qm
