#pragma once
// Recovery mode: after a risk leak the trader lowers the per-trade risk cap until a few trades
// within it have been logged. Held in memory only, so every start of the application finds it
// inactive.

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>

namespace qm {

struct RiskProtocol {
    bool active = false;
    double maxRiskPct = 0.5; // percent of the current balance
    int remainingCompliantTrades = 3;
    std::string trigger = "Max Risk Per Trade leak detected";
    std::optional<std::string> createdAt;
    bool operator==(const RiskProtocol&) const = default;
};

RiskProtocol activateRiskProtocol(Instant now);
RiskProtocol cancelRiskProtocol();

// After a new trade from the Log Trade form was saved: a trade with a risk percent within the cap
// counts down one; the last one ends the protocol. Anything else leaves it as it is.
RiskProtocol countLoggedTrade(const RiskProtocol& protocol, const Trade& trade);

// While active, a trade whose risk percent is above the cap cannot be logged.
bool riskProtocolRefuses(const RiskProtocol& protocol, std::optional<double> riskPct);

} // namespace qm
