#pragma once
// Small trade and account builders for the statistics, status and guard tests.

#include "model/records.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A trade with a P&L (closed) or without one (open when `pnl` is empty). `closedAt` empty means
// no close time; `openedAt` empty takes the close time.
inline Trade tradeRecord(std::optional<double> pnl, std::string closedAt = "2025-01-06T15:00:00.000Z",
                         std::string openedAt = "")
{
    static int serial = 0;
    Trade t;
    t.id = "trade_" + std::to_string(++serial);
    t.pnl = pnl;
    if (pnl) {
        t.exitPrice = 100;
    }
    if (!closedAt.empty()) {
        t.closedAt = closedAt;
    }
    t.openedAt = openedAt.empty() ? closedAt : openedAt;
    return t;
}

inline TradePtr closedTrade(double pnl, std::string closedAt = "2025-01-06T15:00:00.000Z",
                            std::string openedAt = "")
{
    return std::make_shared<const Trade>(tradeRecord(pnl, std::move(closedAt), std::move(openedAt)));
}

inline TradePtr openTrade(std::string openedAt)
{
    return std::make_shared<const Trade>(tradeRecord(std::nullopt, "", std::move(openedAt)));
}

// A copy of the trade changed by `edit`.
template <class Edit> TradePtr edited(const TradePtr& trade, Edit edit)
{
    Trade copy = *trade;
    edit(copy);
    return std::make_shared<const Trade>(std::move(copy));
}

inline RuleCheck failedCheck(std::string ruleName)
{
    RuleCheck c;
    c.ruleName = std::move(ruleName);
    c.passed = false;
    return c;
}

// Closed trades with the given P&Ls, one hour apart from 2025-01-06 09:00 UTC, in time order.
inline std::vector<TradePtr> sequence(const std::vector<double>& pnls)
{
    std::vector<TradePtr> trades;
    int hour = 9;
    for (const double pnl : pnls) {
        char at[48];
        std::snprintf(at, sizeof at, "2025-01-06T%02d:00:00.000Z", hour++);
        trades.push_back(closedTrade(pnl, at));
    }
    return trades;
}

} // namespace qm::test
