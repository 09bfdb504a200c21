#pragma once
// Everything "may I trade now?" needs for one account, from a single walk over the journal: the
// account status, the behaviour guard and the summary of its closed trades. The same figures as
// computeAccountStatus, evaluateBehaviorGuard and summarizeTrades called one by one, in a third
// of the time on a long journal.

#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/stats.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string_view>

namespace qm {

struct AccountSnapshot {
    AccountStatus status;
    BehaviorGuardResult guard;
    TradeSetStats stats; // capped profit factor
};

// The account with `accountId` (the working account when it is that one), its trades (a trade
// without accountId belongs to the first account) and the journal's settings.
AccountSnapshot snapshotAccount(const Journal& journal, std::string_view accountId, Instant now,
                                std::optional<std::string_view> session = std::nullopt);

} // namespace qm
