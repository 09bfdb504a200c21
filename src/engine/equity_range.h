#pragma once
// The dashboard equity curve's time ranges: where a range starts, and from which point of the
// curve (the closed trades in result-time order) it is drawn.

#include "engine/stats.h"
#include "model/time.h"

#include <array>
#include <optional>
#include <string_view>

namespace qm {

enum class EquityRange { Days7, Days30, Days90, YearToDate, All };
inline constexpr std::array<EquityRange, 5> kEquityRanges{EquityRange::Days7, EquityRange::Days30,
                                                          EquityRange::Days90, EquityRange::YearToDate,
                                                          EquityRange::All};
std::string_view equityRangeLabel(EquityRange range); // "7D", "30D", "90D", "YTD", "All"

// 7, 30 or 90 days of 86,400,000 ms before now; 1 January 00:00 on the computer's clock; none.
std::optional<Instant> equityRangeStart(EquityRange range, Instant now);

// The first curve point to draw: the position of the first closed trade (a trade with a P&L, in
// result-time order) at or after the start; 0 (the whole curve) when none qualifies or without a
// start. One pass, no sort: the position is the number of closed trades before the start.
std::size_t equityRangeCut(TradeList scope, std::optional<Instant> start);

} // namespace qm
