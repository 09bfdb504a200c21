#pragma once
// The Trade Log's charts as data points, built from the scope's closed trades. Values are rounded
// to two decimals here, when the points are built, and nowhere before.

#include "engine/stats.h"
#include "model/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ClosedTradeFacts;

// Charts, insights and the breakdown need this many closed trades.
inline constexpr int kAnalyticsThreshold = 5;

struct ChartPoint {
    std::string label;
    double value = 0;
    std::optional<std::string> color; // "#34d399"; none: the sign decides
    bool operator==(const ChartPoint&) const = default;
};

struct EquityCurvePoint {
    std::string label; // "#1"
    std::string date;  // "Jan 05", local
    double pnl = 0;    // cumulative, two decimals
    bool operator==(const EquityCurvePoint&) const = default;
};

// The equity curve as compact lists: the cumulative P&L after each closed trade in time order,
// each point's date among the few distinct ones. A point's texts are made when asked for, so that a
// long curve costs no texts per trade.
struct EquityCurveSeries {
    std::vector<double> pnl;              // cumulative, two decimals
    std::vector<std::uint32_t> dateIndex; // per point, into dates
    std::vector<std::string> dates;       // "Jan 05", local
    bool empty() const { return pnl.empty(); }
    std::size_t size() const { return pnl.size(); }
    // Point i: "#{i + 1}", its date and cumulative P&L.
    EquityCurvePoint point(std::size_t i) const;
    std::vector<EquityCurvePoint> points() const;
    bool operator==(const EquityCurveSeries&) const = default;
};

// Time order; cumulative P&L after each trade.
std::vector<EquityCurvePoint> equityCurve(TradeList closed);
// P&L per local day, days ascending, labelled "Jan 5".
std::vector<ChartPoint> dailyPnl(TradeList closed);
// "Wins", "Losses", and "Breakeven" only when there is one.
std::vector<ChartPoint> winLossCounts(TradeList closed);
// "3 wins - 1 loss", and " - 1 breakeven" when there are any.
std::string winLossSubtitle(TradeList closed);
// P&L per chart setup label (`setup` only), highest first, equal values in first-met order.
std::vector<ChartPoint> pnlBySetup(TradeList closed);
// The seven R buckets with their counts; a missing R counts as 0.
std::vector<ChartPoint> rDistribution(TradeList closed);
// "Plan Followed" and "Plan Broken" P&L sums.
std::vector<ChartPoint> planFollowedVsBroken(TradeList closed);

// "Log at least 5 closed trades to unlock your first edge report.", with " {k} more to go." when
// some closed trade exists.
std::string analyticsPlaceholderText(int closedTrades);

struct ChartsData {
    int closedTrades = 0;
    bool unlocked = false; // at least kAnalyticsThreshold closed trades; else everything is empty
    EquityCurveSeries equity;
    std::vector<ChartPoint> daily;
    std::vector<ChartPoint> winLoss;
    std::string winLossSubtitle;
    std::vector<ChartPoint> bySetup;
    std::vector<ChartPoint> rBuckets;
    std::vector<ChartPoint> planAdherence;
    std::vector<std::string> insights;
};
// Every chart of the tab and the edge insights, in the given currency's money format.
ChartsData chartsData(TradeList scopeClosed, std::string_view currency = "USD");
// The same from the facts of the scope's trades (closed_trade_facts.h), which a screen carries
// from one journal version to the next.
ChartsData chartsDataOf(const std::vector<ClosedTradeFacts>& facts, std::string_view currency = "USD");

} // namespace qm
