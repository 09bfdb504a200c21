#pragma once
// Small hand-made trades for the Trade Log and trade detail tests.

#include "model/records.h"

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

} // namespace qm::test
