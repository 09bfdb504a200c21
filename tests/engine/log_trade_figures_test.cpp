// The Log Trade form's figures without a window: the caps a planned trade is measured against and
// the yes/no checks behind the form's colours and the gate.

#include "engine/log_trade_figures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

// Entry 10 and stop 9 put $1 at risk per share, so the size doubles as the planned risk in
// dollars: "50" risks $50. The default target of 13 earns $3 a share, an R:R of 3.
LogTradeValues stock(const char* size, const char* target = "13")
{
    LogTradeValues v;
    v.symbol = "ABC";
    v.entryPrice = "10";
    v.stopLoss = "9";
    v.takeProfit = target;
    v.positionInput = size;
    return v;
}

TradeFormContext account(double balance)
{
    TradeFormContext c;
    c.activePlan = Plan{}; // 1% a trade, 3% a day, 2R
    c.currentBalance = balance;
    return c;
}

// With nothing typed there is no risk to hold against a cap, so the risk checks pass, while the
// R:R rule needs a real ratio and fails.
TEST(LogTradeFigures, AnEmptyFormPassesTheRiskGuardButNotTheRRRule)
{
    const LogTradeFigures f = computeLogTradeFigures(LogTradeValues{}, account(10000));
    EXPECT_TRUE(f.checks.riskGuardPasses);
    EXPECT_FALSE(f.checks.rrRule);
    EXPECT_TRUE(f.checks.riskBudget);
    EXPECT_TRUE(f.checks.mathIncomplete);
    EXPECT_FALSE(f.checks.detailsComplete);
    EXPECT_FALSE(f.checks.stopsDefined);
}

TEST(LogTradeFigures, CapsOfAPlanAndABalance)
{
    const LogTradeFigures f = computeLogTradeFigures(stock("50"), account(10000));
    EXPECT_EQ(f.effectiveMaxRiskPct, 1);
    EXPECT_EQ(f.planMaxRisk, 100);
    EXPECT_EQ(f.dailyLossCap, 300);
    // Plan{} sets no total loss percentage, so this cap is absent and takes no part in finding the
    // smallest one.
    EXPECT_FALSE(f.totalLossCap);
    EXPECT_EQ(f.riskCap, 100);
    EXPECT_EQ(f.minimumRR, 2);
    // The largest risk the plan allows times the minimum ratio, 100 x 2. The $50 actually planned
    // does not enter into it.
    EXPECT_EQ(f.minimumRewardNeeded, 200);
    EXPECT_EQ(f.math.plannedRisk, 50);
    EXPECT_EQ(f.math.plannedRR, 3);
    EXPECT_TRUE(f.checks.rrRule);
    EXPECT_TRUE(f.checks.riskBudget);
    EXPECT_TRUE(f.checks.detailsComplete);
    EXPECT_FALSE(f.checks.mathIncomplete);
}

// A percentage of nothing is no usable cap. Zero here means "no cap", not "no risk allowed", so
// even $5,000 of risk passes the budget, and the risk percentage stays empty because there is no
// balance to divide by.
TEST(LogTradeFigures, ABalanceOfZeroLeavesEveryCapOutAndTheBudgetPasses)
{
    const LogTradeFigures f = computeLogTradeFigures(stock("5000"), account(0));
    EXPECT_EQ(f.planMaxRisk, 0);
    EXPECT_FALSE(f.dailyLossCap);
    EXPECT_EQ(f.riskCap, 0);
    EXPECT_EQ(f.minimumRewardNeeded, 0);
    EXPECT_TRUE(f.checks.riskBudget);
    EXPECT_TRUE(f.checks.riskInsideCap);
    EXPECT_FALSE(f.math.riskPct);
}

TEST(LogTradeFigures, TheProtocolsPercentageReplacesThePlans)
{
    TradeFormContext c = account(10000);
    c.recoveryMode = activateRiskProtocol(Instant{});
    const LogTradeFigures f = computeLogTradeFigures(stock("80"), c);
    // Half a percent of 10,000 is $50. The planned $80 would fit the plan's own $100, so the
    // failures below come from the protocol.
    EXPECT_EQ(f.effectiveMaxRiskPct, 0.5);
    EXPECT_EQ(f.planMaxRisk, 50);
    EXPECT_FALSE(f.checks.riskBudget);
    EXPECT_FALSE(f.checks.withinProtocolCap);
}

// Risk is compared in cents, halves rounded up: 100.004 is the cap's 10000 cents, 100.006 is not.
struct CentCase {
    // Dollars at risk as well as shares, since the stock above risks $1 a share.
    const char* size;
    bool inside;
};

class CentTable : public ::testing::TestWithParam<CentCase>
{
};

TEST_P(CentTable, RiskIsComparedInCents)
{
    const LogTradeFigures f = computeLogTradeFigures(stock(GetParam().size), account(10000));
    // The plan's $100 is both the per-trade budget and the smallest cap here, so the two checks
    // must agree.
    EXPECT_EQ(f.checks.riskBudget, GetParam().inside);
    EXPECT_EQ(f.checks.riskInsideCap, GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(LogTradeFigures, CentTable,
                         ::testing::Values(CentCase{"100", true}, CentCase{"100.004", true},
                                           CentCase{"100.006", false}));

TEST(LogTradeFigures, OlderPlanRecordsNameTheirLossPercentagesOtherwise)
{
    TradeFormContext c = account(10000);
    // Zero counts as not set, which sends the lookup on to the older names kept in the extras.
    c.activePlan->maxDailyLossPct = 0;
    c.activePlan->kept.extras = {
        {"maxDailyDrawdownPct", "\"0.4\""}, {"dailyLossLimitPct", "2"}, {"maxTotalLossPct", "0.8"}};
    // $90 lies between the total loss cap of $80 and the per-trade budget of $100, so the two risk
    // checks must give different answers.
    const LogTradeFigures f = computeLogTradeFigures(stock("90"), c);
    EXPECT_EQ(f.dailyLossPct, 2); // the first name present in the order looked up
    EXPECT_EQ(f.dailyLossCap, 200);
    EXPECT_EQ(f.totalLossCap, 80);
    EXPECT_EQ(f.riskCap, 80); // the smallest cap
    EXPECT_FALSE(f.checks.riskInsideCap);
    EXPECT_TRUE(f.checks.riskBudget); // the budget is the per-trade percentage alone
    EXPECT_FALSE(f.checks.riskGuardPasses);
}

TEST(LogTradeFigures, WithoutAPlanTheMinimumIsTwoR)
{
    TradeFormContext c = account(10000);
    c.activePlan.reset();
    // A target of 11.5 earns $1.50 for $1 of risk, 1.5R, which is short of the fallback minimum of
    // 2.
    const LogTradeFigures f = computeLogTradeFigures(stock("50", "11.5"), c);
    EXPECT_EQ(f.minimumRR, 2);
    EXPECT_EQ(f.effectiveMaxRiskPct, 0);
    EXPECT_FALSE(f.checks.rrAtMinimum);
    EXPECT_FALSE(f.checks.rrRule);
}

TEST(LogTradeFigures, TheStatusAndTheConfirmations)
{
    TradeFormContext c = account(10000);
    c.safeToTrade = SafeToTrade::Caution;
    LogTradeValues v = stock("50");
    EXPECT_TRUE(computeLogTradeFigures(v, c).checks.withinLossLimits);
    c.safeToTrade = SafeToTrade::Stop;
    // Caution still counts as within the limits; Stop is the state that breaks them.
    EXPECT_FALSE(computeLogTradeFigures(v, c).checks.withinLossLimits);
    EXPECT_FALSE(computeLogTradeFigures(v, c).confirmationsShown);
    c.settings.requireChecklistBeforeSave = true;
    // The confirmations appear because of the setting. The Stop status, still in place here, did
    // not bring them up.
    EXPECT_TRUE(computeLogTradeFigures(v, c).confirmationsShown);
    v.confirmations = {true, true, true, true};
    EXPECT_TRUE(computeLogTradeFigures(v, c).checks.confirmationsComplete);
}

TEST(LogTradeFigures, TypedNumbers)
{
    EXPECT_EQ(typedNumber(" 2.5 "), 2.5);
    EXPECT_FALSE(typedNumber(""));
    EXPECT_FALSE(typedNumber("  "));
    EXPECT_FALSE(typedNumber("abc"));
    // Text that a number parser may accept as infinite is refused, so later sums stay finite.
    EXPECT_FALSE(typedNumber("Infinity"));
}

} // namespace
