/*
 * Checks the helpers between chart data and what is drawn: picking the closed trades in list
 * order, formatting values and tooltips, and choosing which points get an axis label.
 */
#include "engine/charts_view.h"

#include "review_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

TEST(ChartsView, ClosedTradesKeepTheirOrder)
{
    std::vector<TradePtr> trades = {test::closedTrade(5), test::openTrade("2025-01-06T15:00:00.000Z"),
                                    test::closedTrade(-2)};
    const auto closed = closedTradesOf(trades);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], trades[0]);
    EXPECT_EQ(closed[1], trades[2]);
}

// The minus sign goes before the currency sign, and 0 takes the plural.
TEST(ChartsView, ValueTexts)
{
    EXPECT_EQ(chartValueText(1234.5, ChartValueFormat::Money), "$1,234.50");
    EXPECT_EQ(chartValueText(-20, ChartValueFormat::Money), "-$20.00");
    EXPECT_EQ(chartValueText(1, ChartValueFormat::Trades), "1 trade");
    EXPECT_EQ(chartValueText(0, ChartValueFormat::Trades), "0 trades");
    EXPECT_EQ(chartValueText(3, ChartValueFormat::Count), "3");
    EXPECT_EQ(barTooltipText({"Breakout", 40, std::nullopt}, ChartValueFormat::Money), "Breakout: $40.00");
    EXPECT_EQ(equityTooltipText({"#3", "Jan 05", 120}), "#3\nJan 05\nCumulative P&L: $120.00");
}

// Labels include both ends: 101 points and 5 labels give a step of 100 / 4 = 25. With fewer points
// than labels each point gets one, and a single label goes to the first point.
TEST(ChartsView, AxisLabelsSpreadEvenly)
{
    EXPECT_EQ(axisLabelPositions(3, 6), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(axisLabelPositions(101, 5), (std::vector<std::size_t>{0, 25, 50, 75, 100}));
    EXPECT_EQ(axisLabelPositions(10, 1), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(axisLabelPositions(0, 5).empty());
}

} // namespace
} // namespace qm
