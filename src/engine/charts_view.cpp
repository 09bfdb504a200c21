/*
 * Prepares what the Charts tab shows around its data: the closed trades, the value and tooltip
 * texts, and the axis label positions. Bar tooltips reuse chartValueText, so both read alike.
 */
#include "engine/charts_view.h"

#include "engine/format.h"

#include <algorithm>
#include <cmath>

namespace qm {

std::vector<TradePtr> closedTradesOf(TradeList trades)
{
    std::vector<TradePtr> closed;
    closed.reserve(trades.size());
    for (const TradePtr& t : trades) {
        // Tests whether a P&L is present, not its value: a trade closed at exactly 0 stays in.
        if (t && t->pnl) {
            closed.push_back(t);
        }
    }
    return closed;
}

std::string chartValueText(double value, ChartValueFormat format, std::string_view currency)
{
    switch (format) {
    case ChartValueFormat::Money:
        return money(value, currency);
    case ChartValueFormat::Trades: {
        // Rounding comes before the choice of singular, so the word fits the number printed.
        const auto n = static_cast<long long>(std::llround(value));
        return std::to_string(n) + (n == 1 ? " trade" : " trades");
    }
    case ChartValueFormat::Count:
        break;
    }
    return std::to_string(std::llround(value));
}

std::string barTooltipText(const ChartPoint& point, ChartValueFormat format, std::string_view currency)
{
    return point.label + ": " + chartValueText(point.value, format, currency);
}

std::string equityTooltipText(const EquityCurvePoint& point, std::string_view currency)
{
    return point.label + '\n' + point.date + "\nCumulative P&L: " + money(point.pnl, currency);
}

std::vector<std::size_t> axisLabelPositions(std::size_t count, std::size_t maxLabels)
{
    std::vector<std::size_t> positions;
    if (count == 0 || maxLabels == 0) {
        return positions;
    }
    if (count <= maxLabels) {
        for (std::size_t i = 0; i < count; ++i) {
            positions.push_back(i);
        }
        return positions;
    }
    // The spacing below divides by maxLabels - 1, which would be zero for a single label.
    if (maxLabels == 1) {
        return {0};
    }
    for (std::size_t k = 0; k < maxLabels; ++k) {
        // Scales k so that the last label lands on the last entry: 11 entries with 4 labels give
        // 0, 3, 6 and 10.
        positions.push_back(k * (count - 1) / (maxLabels - 1));
    }
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace qm
