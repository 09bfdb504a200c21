#pragma once
// What the charts and the edge insights read of each closed trade, gathered in one walk. A long
// journal's records lie far apart in memory, and walking them once per chart and once per insight
// rule cost far more than the figures themselves; every figure is then taken from this compact
// list, in the same order and with the same sums as from the trades.

#include "engine/stats.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

struct ClosedTradeFacts {
    const Trade* trade;  // the record, which outlives the facts
    std::int64_t millis; // result time; kUnreadableMillis when unreadable
    std::int64_t day;    // local day number of the result time, when the time reads
    double pnl;
    double r;       // a missing R counts as 0
    double riskPct; // planned risk, when sized (finite)
    bool sized;
    bool canonical; // the result time is in the usual stored form (its short date comes from `day`)
    bool ruleBreaking;
    int violations;
    std::string_view setup;   // the chart setup label ("Unlabeled" when blank)
    std::string_view session; // as stored
    // What the breakdown and the playbook table read besides.
    double discipline;
    std::string_view playbookSetup; // setup, else strategy, trimmed; empty when both are blank
    std::string_view resultText;    // closedAt, else openedAt, as stored
    const std::vector<std::string>* mistakeTags;
    bool fitFlagged; // the setup fit needs review or has warnings
};

// The list's trades that have a P&L (null entries skipped), in list order.
std::vector<ClosedTradeFacts> closedTradeFacts(TradeList trades);
// The facts of `after` from `previous`, the facts of `before`: exactly closedTradeFacts(after).
// A record both lists hold (the same shared object) keeps its facts; only the others are read,
// so a commit that replaced one trade of a long list reads one record. `before`'s records that
// `after` still holds must be alive; many changes read the whole list afresh.
std::vector<ClosedTradeFacts> updateClosedTradeFacts(const std::vector<ClosedTradeFacts>& previous, TradeList before,
                                                     TradeList after);

// Positions into the facts in ascending result time, equal times in list order: the order of
// closedTimeOrder and timeOrder over the same trades.
std::vector<std::uint32_t> factsTimeOrder(const std::vector<ClosedTradeFacts>& facts);

struct SetupPnlTotal {
    std::string_view label;
    double pnl = 0; // summed in list order
    int count = 0;
};
// Per chart setup label, in first-met order.
std::vector<SetupPnlTotal> setupTotals(const std::vector<ClosedTradeFacts>& facts);

// The edge insights of edgeInsights from gathered facts; `timeOrder` is factsTimeOrder(facts).
std::vector<std::string> edgeInsightsOf(const std::vector<ClosedTradeFacts>& facts,
                                        const std::vector<std::uint32_t>& timeOrder,
                                        const std::vector<SetupPnlTotal>& setups, std::string_view currency);

} // namespace qm
