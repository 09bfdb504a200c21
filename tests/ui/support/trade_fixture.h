#pragma once
// Small hand-made trades for the Trade Log and trade detail tests.

#include "engine/trade_input.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <vector>

namespace qm::test {

struct TradeShape {
    std::string id{};
    std::optional<double> pnl{}; // none: the trade is open
    std::string setup{};
    std::string strategy{};
    std::vector<std::string> tags{};
    InstrumentProfile instrument = InstrumentProfile::Futures;
    std::vector<std::string> violatedRules{};
    bool followedPlan = true;
    std::optional<std::string> fit{};
    std::string openedAt = "2025-03-01T14:00:00.000Z";
    std::optional<std::string> closedAt{};
    std::string symbol = "ES";
};

TradePtr makeTrade(const TradeShape& shape, const std::string& accountId);

// A long futures trade in "ZZ" sized with a user multiplier of 10, which no assumption of the
// journal provides: entry 100, two contracts, "Breakout Retest" in the New York morning.
TradeInput userMultiplierFutures(const std::string& accountId, double stop, double target, Instant openedAt);

} // namespace qm::test
