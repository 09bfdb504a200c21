/*
 * Builds trades and trade input around fixed prices, so that a test states just what it varies.
 * One function returns a finished, shared, read-only record; the other returns input still to be
 * processed, with its time as ISO text and its profile, mode and direction as strings. They share
 * no state and don't call each other.
 */
#include "ui/support/trade_fixture.h"

namespace qm::test {

TradePtr makeTrade(const TradeShape& shape, const std::string& accountId)
{
    Trade t;
    t.id = shape.id;
    t.accountId = accountId;
    t.symbol = shape.symbol;
    t.instrumentProfile = shape.instrument;
    t.entryPrice = 100;
    t.stopLoss = 95;
    t.takeProfit = 110;
    t.positionInput = 1;
    t.plannedRisk = 100;
    t.plannedRR = 2;
    t.pnl = shape.pnl;
    // A point is worth 20, since the 5 points between entry and stop carry the planned risk of
    // 100. A pnl of 200 therefore gives an exit at 110, the target, and 2R. Without a pnl the
    // trade stays open and shape.closedAt is ignored.
    if (shape.pnl) {
        t.exitPrice = 100 + *shape.pnl / 20;
        t.rMultiple = *shape.pnl / 100;
        t.closedAt = shape.closedAt.value_or(shape.openedAt);
    }
    t.openedAt = shape.openedAt;
    t.createdAt = shape.openedAt;
    t.updatedAt = shape.openedAt;
    t.setup = shape.setup;
    t.strategy = shape.strategy;
    t.mistakeTags = shape.tags;
    t.followedPlan = shape.followedPlan;
    t.setupFitStatus = shape.fit;
    for (const std::string& rule : shape.violatedRules) {
        RuleCheck check;
        check.id = "check_" + rule;
        check.tradeId = shape.id;
        check.ruleName = rule;
        check.passed = false;
        check.severity = Severity::High;
        check.message = rule + " broken";
        t.ruleChecks.push_back(check);
    }
    return std::make_shared<const Trade>(std::move(t));
}

TradeInput userMultiplierFutures(const std::string& accountId, double stop, double target, Instant openedAt)
{
    TradeInput in;
    in.accountId = accountId;
    in.symbol = "ZZ";
    in.instrumentProfile = "FUTURES";
    in.positionMode = "CONTRACT";
    in.direction = "LONG";
    in.entryPrice = 100;
    in.stopLoss = stop;
    in.takeProfit = target;
    in.positionInput = 2;
    in.contractMultiplierUsed = 10;
    in.contractMultiplierSource = "user";
    in.openedAt = toIso(openedAt);
    in.setup = "Breakout Retest";
    in.session = "NEW_YORK_AM";
    return in;
}

} // namespace qm::test
