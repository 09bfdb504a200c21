#pragma once
// Calendar periods of the reviews: a week (Monday to Sunday), a month or a year on the computer's
// own clock, reached from today by an offset (0 the current one, -1 the one before) or given by a
// day inside it.

#include "model/records.h"
#include "model/time.h"

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class PeriodKind { Week, Month, Year };

// "week", "month", "year"; nothing for any other text.
std::optional<PeriodKind> parsePeriodKind(std::string_view text);
// "Weekly", "Monthly", "Yearly".
std::string_view periodTypeWord(PeriodKind kind);
// "weekly", "monthly", "yearly", as file names carry it.
std::string_view periodFileWord(PeriodKind kind);

struct ReviewPeriod {
    PeriodKind kind = PeriodKind::Week;
    int offset = 0; // 0 for the period holding today; never above 0
    std::chrono::year_month_day firstDay;
    std::chrono::year_month_day lastDay;
    Instant start;     // first day 00:00:00.000 local
    Instant end;       // last day 23:59:59.999 local, inclusive
    std::string label; // "Dec 29 - Jan 4, 2026", "March 2025", "2025"
};

// The period `offset` steps before the one holding today (the local date of `now`). A month step
// that lands on a missing day takes the month's last day; an offset above 0 counts as 0.
ReviewPeriod reviewPeriod(PeriodKind kind, int offset, Instant now);
// The period holding a local calendar date (offset 0).
ReviewPeriod periodContaining(PeriodKind kind, std::chrono::year_month_day day);

// The navigator: the label, with " (current)" at offset 0; the next period exists only before
// the current one.
std::string navigatorLabel(const ReviewPeriod& period);
inline int previousOffset(int offset)
{
    return offset - 1;
}
inline int nextOffset(int offset)
{
    return offset < 0 ? offset + 1 : 0;
}
inline bool hasNextPeriod(int offset)
{
    return offset < 0;
}

// The local date of an instant, and a strict yyyy-MM-dd calendar date.
std::chrono::year_month_day localDate(Instant t);
std::optional<std::chrono::year_month_day> parseCalendarDate(std::string_view text);

// An instant text read as a browser's Date reads it; nothing when it is not a valid time.
std::optional<Instant> readInstant(std::string_view text);

// The trades whose result time is a valid instant within the period, both ends included, in
// list order.
std::vector<TradePtr> tradesInPeriod(std::span<const TradePtr> trades, const ReviewPeriod& period);
bool instantInPeriod(std::string_view instantText, const ReviewPeriod& period);

} // namespace qm
