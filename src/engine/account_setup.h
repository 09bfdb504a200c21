#pragma once
// Completing the initial account setup: the guardrails typed on the setup go into the active plan,
// the capital, name, type and currency into the working account, which is then set up. The
// daily loss guardrail also becomes the account's own daily loss limit (in percent) when the
// account has none, so the account status and the log-trade gate stop the day at that loss.

#include "model/records.h"
#include "model/time.h"

#include <string>

namespace qm {

struct AccountSetupValues {
    std::string name; // as typed; blank gives "Main Trading Account"
    AccountType accountType = AccountType::Personal;
    double startingCapital = 0; // the caller has checked it is a finite number above 0
    std::string currency = "USD";
    // The guardrails as typed; NaN for blank or unreadable text. Each replaces the plan's value
    // only when it is a finite number above 0.
    double maxRiskPerTradePct = 1;
    double maxDailyLossPct = 3;
    double minRiskRewardRatio = 2;
};

// The journal with the setup completed (not yet committed). Sample data, when asked for, is added
// by the caller to the result.
Journal completeAccountSetup(Journal journal, const AccountSetupValues& values, Instant now);

} // namespace qm
