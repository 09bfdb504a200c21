#pragma once
// The Trade Log's month calendar and its Day Detail: the closed trades grouped by their local day,
// the month grid (Sunday to Saturday), the figures and tone of each cell, the year choices, and
// the texts of the day dialog (its title, violation banner and each trade's duration).

#include "engine/stats.h"
#include "model/records.h"
#include "model/time.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct CalendarMonth {
    int year = 1970;
    unsigned month = 1; // 1..12
    auto operator<=>(const CalendarMonth&) const = default;
};

// The month holding the local date of `now`.
CalendarMonth calendarMonthOf(Instant now);
// `delta` calendar months later (earlier when negative).
CalendarMonth stepMonth(CalendarMonth m, int delta);
// "January" .. "December"; empty outside 1..12.
std::string_view fullMonthName(unsigned month);
// "January 2025".
std::string calendarMonthTitle(CalendarMonth m);

// The closed trades (those with a P&L) by local day key, each day's trades in list order. Trades
// whose result time does not read as a time are left out.
struct CalendarDayIndex {
    std::map<std::string, std::vector<TradePtr>, std::less<>> days;
};
CalendarDayIndex calendarDayIndex(TradeList trades);

// The index of `after` from the index of `before`: exactly what calendarDayIndex(after) gives.
// Trades both lists share by pointer keep their day without their times being read again; only
// the others are read. Meant for a commit that changed a few trades of a long list; the previous
// index is taken over (moved in, its untouched days are not copied).
CalendarDayIndex updateCalendarDayIndex(CalendarDayIndex previous, TradeList before, TradeList after);

// The day's trades in time order (equal times in list order); empty for a day without trades.
std::vector<TradePtr> calendarDayTrades(const CalendarDayIndex& index, std::string_view dayKey);

enum class DayTone { Neutral, Positive, Negative };

struct CalendarCell {
    std::string dayKey;    // yyyy-MM-dd
    unsigned dayOfMonth = 1;
    bool inMonth = false;  // outside the displayed month the cell is dimmed
    std::optional<DayStats> stats; // set when the day has trades; only such a day opens
    DayTone tone = DayTone::Neutral; // green for a net P&L >= 0, red below; neutral without trades
};

// Every day from the Sunday on or before the month's first day to the Saturday on or after its
// last day: four to six rows of seven.
std::vector<CalendarCell> calendarGrid(const CalendarDayIndex& index, CalendarMonth m);
// Whether any day of the month has trades.
bool monthHasTrades(const CalendarDayIndex& index, CalendarMonth m);
// "No closed trades in January 2025. Use the month and year selectors to jump to a period with
// trades, or Today to come back."
std::string noTradesInMonthText(CalendarMonth m);
// The current year, the displayed year and every year with trades, without repeats, newest first.
std::vector<int> calendarYears(const CalendarDayIndex& index, int displayedYear, int currentYear);

// "1 trade", "3 trades"; "1 violation", "2 violations".
std::string dayTradeCountText(int n);
std::string violationCountText(int n);

// "Monday, January 6, 2025" for "2025-01-06"; the key itself when it is not a date.
std::string dayDetailTitle(std::string_view dayKey);
// "1 rule violation this day", "3 rule violations this day".
std::string dayViolationBanner(int violations);
// From opening to closing: "45s", "12m 5s", "3h 20m", "1d 2h"; "-" without a close time or when
// the span cannot be read or is negative.
std::string tradeDurationText(const Trade& t);

} // namespace qm
