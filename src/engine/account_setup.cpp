/*
 * Applies the values of the setup form to one plan and to the journal's working account, then
 * returns the journal. The plan is handled first because its daily loss percentage can serve as
 * the account's limit. The entries in journal.accounts are not touched here.
 */
#include "engine/account_setup.h"

#include "engine/account_status.h"
#include "engine/text.h"

#include <cmath>

namespace qm {

namespace {

// Rejects NaN, which fails the comparison, and also infinity, which would pass it.
bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}

bool hasDailyLimit(const Account& account)
{
    return account.maxDailyLoss && positive(*account.maxDailyLoss);
}

} // namespace

Journal completeAccountSetup(Journal journal, const AccountSetupValues& values, Instant now)
{
    // The first active plan is used, else the first plan of the list; without plans the pointer
    // stays null and just the account is set up.
    Plan* plan = nullptr;
    for (Plan& p : journal.plans) {
        if (p.isActive) {
            plan = &p;
            break;
        }
    }
    if (!plan && !journal.plans.empty()) {
        plan = &journal.plans.front();
    }
    if (plan) {
        if (positive(values.maxRiskPerTradePct)) {
            plan->maxRiskPerTradePct = values.maxRiskPerTradePct;
        }
        if (positive(values.maxDailyLossPct)) {
            plan->maxDailyLossPct = values.maxDailyLossPct;
        }
        if (positive(values.minRiskRewardRatio)) {
            plan->minRiskRewardRatio = values.minRiskRewardRatio;
        }
        plan->updatedAt = toIso(now);
    }

    Account& account = journal.account;
    // The percentage the trader accepted for the day: the one typed, else the plan's own. A
    // percentage above 100 cannot be a daily loss of the account and is left to the plan.
    const double dailyPct = positive(values.maxDailyLossPct) ? values.maxDailyLossPct
                            : plan                           ? plan->maxDailyLossPct
                                                             : std::nan("");
    // A limit the account already has is kept. With 150 typed and no limit set, the plan takes 150
    // but the account gets no limit, as the fallback to the plan's value applies only when nothing
    // usable was typed.
    if (!hasDailyLimit(account) && positive(dailyPct) && dailyPct <= 100) {
        account.maxDailyLoss = dailyPct;
        account.maxDailyLossUnit = LossUnit::Percent;
    }
    account.maxDailyLossUnit = displayedDailyLossUnit(account.maxDailyLoss, account.maxDailyLossUnit);
    account.setupComplete = true;
    const std::string_view name = trimmed(values.name);
    account.name = name.empty() ? std::string("Main Trading Account") : std::string(name);
    account.accountType = values.accountType;
    account.startingBalance = values.startingCapital;
    // The adjustment is added to the starting balance elsewhere, so a NaN left here would make
    // those sums NaN.
    if (!std::isfinite(account.equityAdjustment)) {
        account.equityAdjustment = 0;
    }
    account.currency = values.currency;
    return journal;
}

} // namespace qm
