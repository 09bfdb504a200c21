#pragma once
// A look back over a prop account's closed trades: the days and trades on which it crossed the
// limits the trader entered for the firm's rules.

#include "model/records.h"

#include <span>
#include <string>
#include <vector>

namespace qm {

struct PropRuleEvent {
    std::string date; // yyyy-MM-dd
    std::string type; // dailyLoss, maxLoss, trailingFloor, consistency, maxContracts, newsRule
    std::string label;
    std::string detail; // money in the account's currency
    bool operator==(const PropRuleEvent&) const = default;
};

// Newest date first; events of one date in the order they were found. Daily, total, trailing
// and consistency findings read the trades that have a P&L; size and news findings read every
// trade passed in, in the order given.
std::vector<PropRuleEvent> reviewPropRules(const Account& account, std::span<const TradePtr> trades);

} // namespace qm
