/*
 * Moves a small value object through its life: activation stamps the time, each compliant trade
 * counts it down, and cancelling or finishing yields a default, inactive one. Functions return a
 * new state, so the caller must store the result.
 */
#include "engine/risk_protocol.h"

namespace qm {

RiskProtocol activateRiskProtocol(Instant now)
{
    RiskProtocol protocol;
    protocol.active = true;
    protocol.createdAt = toIso(now);
    return protocol;
}

RiskProtocol cancelRiskProtocol()
{
    return RiskProtocol{};
}

RiskProtocol countLoggedTrade(const RiskProtocol& protocol, const Trade& trade)
{
    // The negated comparison also leaves the count alone for a NaN risk.
    if (!protocol.active || !trade.plannedRiskPct || !(*trade.plannedRiskPct <= protocol.maxRiskPct)) {
        return protocol;
    }
    RiskProtocol next = protocol;
    // From 3, compliant trades give 2, then 1, and the third resets everything.
    if (--next.remainingCompliantTrades <= 0) {
        return RiskProtocol{};
    }
    return next;
}

bool riskProtocolRefuses(const RiskProtocol& protocol, std::optional<double> riskPct)
{
    return protocol.active && riskPct && *riskPct > protocol.maxRiskPct;
}

} // namespace qm
