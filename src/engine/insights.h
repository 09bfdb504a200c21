#pragma once
// Edge insights: short rule-based sentences about the scope's closed trades (setups, winners
// against losers, plan adherence, violations by session, risk size, trading after a loss).

#include "engine/stats.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// At most one sentence per rule, in rule order; none below the analytics threshold. Money is
// written in the given currency's format.
std::vector<std::string> edgeInsights(TradeList closed, std::string_view currency = "USD");

} // namespace qm
