#pragma once
// The behaviour guard: the trader's own rules about cooling down after losses, pausing after a
// rule-breaking loss, writing a review after a bad loss and capping trades per day and session,
// checked against an account's logged trades and the clock.

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Clear lets a trade through, Warn asks first, Block refuses it.
enum class GuardStatus { Clear, Warn, Block };

// "clear", "warn" or "block", as written.
std::string_view toString(GuardStatus status);

struct GuardReason {
    std::string rule; // the rule's key, e.g. "cooldownAfterLoss"
    std::string mode; // copied from the rule: "warn" or "block"
    std::string message;
    std::optional<std::string> cooldownEndsAt; // the two cooldowns only
    std::optional<bool> requiresReview;        // the three review rules only
    bool operator==(const GuardReason&) const = default;
    bool blocks() const { return mode == "block"; }
};

struct BehaviorGuardResult {
    GuardStatus status = GuardStatus::Clear;
    std::vector<GuardReason> reasons; // in rule order
    bool reviewRequired = false;
    std::optional<std::string> reviewTrigger; // the first: "Rule-breaking loss", "Large loss", ...
    std::optional<std::string> reviewTradeId;
};

// The rules of the account with `accountId` (else of the journal's working account), against
// that account's trades and reviews. `session` is the session of a trade about to be logged;
// without one (or with an empty one) the session cap never fires. Same-day tests use the
// computer's calendar, not the trading day.
BehaviorGuardResult evaluateBehaviorGuard(const Journal& journal, std::string_view accountId, Instant now,
                                          std::optional<std::string_view> session = std::nullopt);

// True while any reason carries a cooldown end: the caller re-evaluates until then.
bool hasRunningCooldown(const BehaviorGuardResult& result);

} // namespace qm
