/*
 * Turns an account status, a risk protocol, an optional plan and a list of trades into the
 * dashboard's trading mode, risk cap, summary figures and loss limits. operationalStatus picks the
 * five newest closed trades and the top violated rule, then hands them to operationalStatusFrom,
 * which decides the mode; the label functions put that result into words. The other functions are
 * separate walks or small calculations. Nothing is kept between calls, and the loops over a scope
 * skip null entries.
 */
#include "engine/dashboard_status.h"

#include "engine/newest_trades.h"
#include "engine/rule_checks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {
namespace {

bool hasViolation(const Trade& t)
{
    return std::any_of(t.ruleChecks.begin(), t.ruleChecks.end(), [](const RuleCheck& c) {
        return !c.passed && !isExcludedFromViolations(c.ruleName);
    });
}

// Narrower than hasViolation: the failed check must also concern the max-risk rule or be critical,
// so a trade that leaks risk counts as a breach too.
bool leaksRisk(const Trade& t)
{
    return std::any_of(t.ruleChecks.begin(), t.ruleChecks.end(), [](const RuleCheck& c) {
        return !c.passed && !isExcludedFromViolations(c.ruleName) &&
               (c.ruleName == kRuleMaxRisk || c.severity == Severity::Critical);
    });
}

} // namespace

OperationalStatus operationalStatus(TradeList scope, const AccountStatus& status,
                                    const RiskProtocol& protocol, const Plan* plan)
{
    NewestTrades recent(5);
    for (std::size_t i = 0; i < scope.size(); ++i) {
        if (scope[i] && scope[i]->exitPrice) {
            // A closed trade without a result time ranks as the oldest, so it gets a place only
            // when dated trades run short.
            recent.offer(resultTime(*scope[i]).value_or(Instant::min()), i, scope[i]);
        }
    }
    // Counted over the whole scope, so the top rule may be one that none of the five newest trades
    // broke.
    const auto tally = violationCountsByRule(scope);
    return operationalStatusFrom(recent.trades(),
                                 tally.empty() ? std::nullopt : std::optional<std::string>(tally.front().name),
                                 !scope.empty(), status, protocol, plan);
}

// The entries of recent must be non-null, as they are dereferenced directly, and newest first, as
// the first three are taken for the latest.
OperationalStatus operationalStatusFrom(const std::vector<TradePtr>& recent, std::optional<std::string> topRule,
                                        bool anyTrades, const AccountStatus& status, const RiskProtocol& protocol,
                                        const Plan* plan)
{
    OperationalStatus op;
    for (const auto& t : recent) {
        op.recentBreaches += hasViolation(*t) ? 1 : 0;
    }
    const std::size_t lastThree = std::min<std::size_t>(3, recent.size());
    op.cleanStreak = !recent.empty();
    for (std::size_t i = 0; i < lastThree; ++i) {
        op.riskLeak = op.riskLeak || leaksRisk(*recent[i]);
        op.cleanStreak = op.cleanStreak && !hasViolation(*recent[i]);
    }
    op.goodDiscipline = status.avgDiscipline >= 80;

    // Branch order is priority. With no protocol and no leak, one breach in the fourth newest
    // trade and a discipline of 85 still give Yes, because the streak of three is tested first;
    // the same breach in the second newest gives Caution without the restriction.
    if (status.safeToTrade == SafeToTrade::Stop) {
        op.mode = TradingMode::Locked;
    } else if (protocol.active || op.riskLeak || op.recentBreaches >= 2) {
        op.mode = TradingMode::Caution;
        op.restricted = true;
    } else if (op.cleanStreak && op.goodDiscipline) {
        op.mode = TradingMode::Yes;
    } else if (op.recentBreaches == 1 || (anyTrades && !op.goodDiscipline)) {
        op.mode = TradingMode::Caution;
    }
    op.canOfferProtocol = op.riskLeak || op.recentBreaches >= 2;
    op.topViolatedRule = std::move(topRule);

    const double balance = status.currentBalance;
    // A running protocol's cap replaces the plan's even when the plan's is lower. A balance of
    // 20000 at 0.5 percent gives an amount of 100.
    if (protocol.active) {
        op.capPct = protocol.maxRiskPct;
        if (std::isfinite(balance)) {
            op.capAmount = balance * protocol.maxRiskPct / 100;
        }
    } else if (plan && std::isfinite(plan->maxRiskPerTradePct) && plan->maxRiskPerTradePct > 0) {
        op.capPct = plan->maxRiskPerTradePct;
        op.capAmount = balance * plan->maxRiskPerTradePct / 100;
    }

    // Locked mode leaves restricted false, so it names a trigger only while the protocol runs.
    if (protocol.active || op.restricted) {
        op.triggeredBy = op.topViolatedRule ? *op.topViolatedRule + " breach" : protocol.trigger;
    }
    return op;
}

std::string_view tradeModeLabel(const OperationalStatus& op)
{
    switch (op.mode) {
    case TradingMode::Locked:
        return "Locked";
    case TradingMode::Caution:
        return op.restricted ? "Restricted" : "Caution";
    case TradingMode::Yes:
        break;
    }
    return "Normal";
}

std::string_view tradeModeText(const OperationalStatus& op)
{
    switch (op.mode) {
    case TradingMode::Locked:
        return "Trading blocked";
    case TradingMode::Caution:
        return op.restricted ? "Restricted risk mode" : "Trade with caution";
    case TradingMode::Yes:
        break;
    }
    return "All checks clear";
}

std::string_view tradeModeWord(TradingMode mode)
{
    switch (mode) {
    case TradingMode::Locked:
        return "BLOCKED";
    case TradingMode::Caution:
        return "LIMITED";
    case TradingMode::Yes:
        break;
    }
    return "NORMAL";
}

int protocolCompleted(const RiskProtocol& protocol)
{
    // Two remaining trades give 3 - 2 = 1 completed; the clamp absorbs counts below 0 or above 3.
    return std::clamp(kProtocolSteps - protocol.remainingCompliantTrades, 0, kProtocolSteps);
}

std::vector<TradePtr> latestOpenedTrades(TradeList scope, std::size_t count)
{
    NewestTrades newest(count);
    for (std::size_t i = 0; i < scope.size(); ++i) {
        if (scope[i]) {
            // An openedAt that does not parse sorts as the earliest time instead of dropping the
            // trade.
            newest.offer(parseIso(scope[i]->openedAt).value_or(Instant::min()), i, scope[i]);
        }
    }
    return newest.trades();
}

double realizedPnlLast30Days(TradeList scope, Instant now)
{
    constexpr std::chrono::milliseconds kWindow{2'592'000'000};
    const Instant start = now - kWindow;
    double sum = 0;
    for (const auto& p : scope) {
        if (!p || !p->pnl) {
            continue;
        }
        const auto t = resultTime(*p);
        // Both ends of the window count, and a trade without a result time is left out.
        if (t && *t >= start && *t <= now) {
            sum += *p->pnl;
        }
    }
    return sum;
}

AverageR averageClosedR(TradeList scope)
{
    AverageR out;
    double sum = 0;
    for (const auto& p : scope) {
        // One non-finite R-multiple would spoil the whole sum, so it is skipped and not counted in
        // trades either.
        if (p && p->pnl && p->rMultiple && std::isfinite(*p->rMultiple)) {
            sum += *p->rMultiple;
            ++out.trades;
        }
    }
    if (out.trades > 0) {
        out.value = sum / out.trades;
    }
    return out;
}

std::optional<double> dashboardDailyLossCap(const Account& account)
{
    const LossUnit unit = displayedDailyLossUnit(account.maxDailyLoss, account.maxDailyLossUnit);
    return lossLimitAmount(account.maxDailyLoss, unit, account.startingBalance + account.equityAdjustment);
}

std::optional<double> dashboardTotalLossCap(const Account& account)
{
    return lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance);
}

double dailyLossUsedShare(double cap, double remaining)
{
    // Written as a negation so that a NaN cap also gives 0. A cap of 500 with 350 remaining gives
    // 30.
    if (!(cap > 0)) {
        return 0;
    }
    return std::clamp((cap - remaining) / cap * 100, 0.0, 100.0);
}

} // namespace qm
