#include "ui/support/trade_fixture.h"

namespace qm::test {

TradePtr makeTrade(const TradeSpec& spec, const std::string& accountId)
{
    Trade t;
    t.id = spec.id;
    t.accountId = accountId;
    t.symbol = spec.symbol;
    t.instrumentProfile = spec.instrument;
    t.entryPrice = 100;
    t.stopLoss = 95;
    t.takeProfit = 110;
    t.positionInput = 1;
    t.plannedRisk = 100;
    t.plannedRR = 2;
    t.pnl = spec.pnl;
    if (spec.pnl) {
        t.exitPrice = 100 + *spec.pnl / 20;
        t.rMultiple = *spec.pnl / 100;
        t.closedAt = spec.closedAt.value_or(spec.openedAt);
    }
    t.openedAt = spec.openedAt;
    t.createdAt = spec.openedAt;
    t.updatedAt = spec.openedAt;
    t.setup = spec.setup;
    t.strategy = spec.strategy;
    t.mistakeTags = spec.tags;
    t.followedPlan = spec.followedPlan;
    t.setupFitStatus = spec.fit;
    for (const std::string& rule : spec.violatedRules) {
        RuleCheck check;
        check.id = "check_" + rule;
        check.tradeId = spec.id;
        check.ruleName = rule;
        check.passed = false;
        check.severity = Severity::High;
        check.message = rule + " broken";
        t.ruleChecks.push_back(check);
    }
    return std::make_shared<const Trade>(std::move(t));
}

} // namespace qm::test
