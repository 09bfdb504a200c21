#pragma once
// The texts and helpers of the Charts tab that are not chart data themselves: the scope's closed
// trades, the value texts of the bar charts and their tooltips, and where a long axis puts its few
// labels.

#include "engine/chart_data.h"
#include "engine/stats.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The trades that have a P&L, in list order.
std::vector<TradePtr> closedTradesOf(TradeList trades);

enum class ChartValueFormat {
    Money,  // "$1,234.50", "-$20.00"
    Count,  // "3"
    Trades, // "1 trade", "3 trades"
};
std::string chartValueText(double value, ChartValueFormat format, std::string_view currency = "USD");
// "{label}: {value}".
std::string barTooltipText(const ChartPoint& point, ChartValueFormat format, std::string_view currency = "USD");
// "#12", the date, then "Cumulative P&L: $120.00", one per line.
std::string equityTooltipText(const EquityCurvePoint& point, std::string_view currency = "USD");

// Positions (ascending, the first and the last included) of at most maxLabels of `count` evenly
// spread entries, for an axis too short to name them all.
std::vector<std::size_t> axisLabelPositions(std::size_t count, std::size_t maxLabels);

} // namespace qm
