#include "engine/account_setup.h"

#include "engine/account_status.h"
#include "model/journal_ops.h"
#include "scoped_tz.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::closedTrade;

const double kBlank = std::nan("");

struct DailyLimitCase {
    const char* name;
    std::optional<double> accountLimit; // the account's own limit before the setup
    LossUnit accountUnit;
    bool withPlan;
    double typedDailyPct;
    std::optional<double> expectedLimit;
    LossUnit expectedUnit;
    double expectedPlanPct; // the plan's value after the setup (plan cases only)
};

class SetupDailyLimit : public ::testing::TestWithParam<DailyLimitCase>
{
};

TEST_P(SetupDailyLimit, AccountTakesTheGuardrailOnlyWithoutALimitOfItsOwn)
{
    const DailyLimitCase& c = GetParam();
    Journal j = freshJournal(at("2026-03-02T12:00:00.000Z"));
    j.plans.front().maxDailyLossPct = 2.5;
    if (!c.withPlan) {
        j.plans.clear();
    }
    j.account.maxDailyLoss = c.accountLimit;
    j.account.maxDailyLossUnit = c.accountUnit;
    AccountSetupValues v;
    v.startingCapital = 50'000;
    v.maxDailyLossPct = c.typedDailyPct;
    const Journal done = completeAccountSetup(j, v, at("2026-03-02T13:00:00.000Z"));
    EXPECT_EQ(done.account.maxDailyLoss, c.expectedLimit);
    EXPECT_EQ(done.account.maxDailyLossUnit, c.expectedUnit);
    if (c.withPlan) {
        EXPECT_DOUBLE_EQ(done.plans.front().maxDailyLossPct, c.expectedPlanPct);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupDailyLimit,
    ::testing::Values(
        DailyLimitCase{"NoLimitTakesTyped", std::nullopt, LossUnit::Usd, true, 3, 3.0, LossUnit::Percent, 3},
        DailyLimitCase{"ZeroLimitCountsAsNone", 0.0, LossUnit::Usd, true, 4, 4.0, LossUnit::Percent, 4},
        DailyLimitCase{"OwnDollarLimitKept", 500.0, LossUnit::Usd, true, 3, 500.0, LossUnit::Usd, 3},
        DailyLimitCase{"OwnPercentLimitKept", 2.0, LossUnit::Percent, true, 5, 2.0, LossUnit::Percent, 5},
        // A guardrail of 0 or blank leaves the plan as it was; the account takes the plan's value.
        DailyLimitCase{"ZeroTypedTakesPlan", std::nullopt, LossUnit::Usd, true, 0, 2.5, LossUnit::Percent,
                       2.5},
        DailyLimitCase{"BlankTypedTakesPlan", std::nullopt, LossUnit::Usd, true, kBlank, 2.5,
                       LossUnit::Percent, 2.5},
        DailyLimitCase{"BlankWithoutPlanLeavesNone", std::nullopt, LossUnit::Usd, false, kBlank, std::nullopt,
                       LossUnit::Usd, 0},
        // No account can lose more than all of itself in a day: the plan keeps it, the account not.
        DailyLimitCase{"AboveHundredLeftToPlan", std::nullopt, LossUnit::Usd, true, 150, std::nullopt,
                       LossUnit::Usd, 150},
        // A stored percentage above 100 reads as dollars and is written back that way.
        DailyLimitCase{"OwnOddPercentNormalised", 250.0, LossUnit::Percent, true, 3, 250.0, LossUnit::Usd,
                       3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccountSetup, FillsTheAccountAndPlan)
{
    Journal j = freshJournal(at("2026-03-02T12:00:00.000Z"));
    j.account.equityAdjustment = std::nan("");
    AccountSetupValues v;
    v.name = "   ";
    v.accountType = AccountType::Funded;
    v.startingCapital = 25'000;
    v.currency = "USDT";
    v.maxRiskPerTradePct = 0.5;
    v.maxDailyLossPct = 2;
    v.minRiskRewardRatio = kBlank;
    const Journal done = completeAccountSetup(j, v, at("2026-03-02T13:00:00.000Z"));
    EXPECT_TRUE(done.account.setupComplete);
    EXPECT_EQ(done.account.name, "Main Trading Account");
    EXPECT_EQ(done.account.accountType, AccountType::Funded);
    EXPECT_EQ(done.account.startingBalance, 25'000);
    EXPECT_EQ(done.account.equityAdjustment, 0);
    EXPECT_EQ(done.account.currency, "USDT");
    EXPECT_EQ(done.plans.front().maxRiskPerTradePct, 0.5);
    EXPECT_EQ(done.plans.front().minRiskRewardRatio, 2); // blank leaves the plan's value
    EXPECT_EQ(done.plans.front().updatedAt, "2026-03-02T13:00:00.000Z");
}

// The trader who typed a 3 % daily loss on the setup is stopped after losing 7.7 % in a day.
TEST(AccountSetup, DailyGuardrailStopsTheDay)
{
    test::ScopedTz tz("America/New_York");
    Journal j = freshJournal(at("2026-03-02T12:00:00.000Z"));
    AccountSetupValues v;
    v.startingCapital = 10'000;
    v.maxDailyLossPct = 3;
    const Journal done = completeAccountSetup(j, v, at("2026-03-02T13:00:00.000Z"));
    const std::vector<TradePtr> trades{closedTrade(-770, "2026-03-02T15:00:00.000Z")};
    const AccountStatus status =
        computeAccountStatus(trades, done.account, done.settings, at("2026-03-02T16:00:00.000Z"));
    ASSERT_TRUE(status.dailyLossRemaining.has_value());
    EXPECT_DOUBLE_EQ(*status.dailyLossRemaining, -470);
    EXPECT_EQ(status.safeToTrade, SafeToTrade::Stop);
}

} // namespace
} // namespace qm
