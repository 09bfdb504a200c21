#pragma once
// The behaviour-rule editor's changes to an account's rules: switching a rule on (the whole
// entry is stored, with the editor's defaults where nothing was stored), switching it off (only
// `enabled` changes), choosing its mode and setting its numbers (refused below their minimum).

#include "model/records.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The rules in the editor's order.
enum class BehaviorRuleKind {
    CooldownAfterLoss,
    CooldownAfterConsecutiveLosses,
    PauseAfterRuleBreakingLoss,
    RequireReviewAfterLargeLoss,
    DailyMaxTrades,
    SessionMaxTrades,
    RequireReviewAfterPlaybookMismatchLoss,
};
inline constexpr std::array<BehaviorRuleKind, 7> kBehaviorRuleKinds{
    BehaviorRuleKind::CooldownAfterLoss,
    BehaviorRuleKind::CooldownAfterConsecutiveLosses,
    BehaviorRuleKind::PauseAfterRuleBreakingLoss,
    BehaviorRuleKind::RequireReviewAfterLargeLoss,
    BehaviorRuleKind::DailyMaxTrades,
    BehaviorRuleKind::SessionMaxTrades,
    BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss,
};

// The editable numbers (and the one tick box) of the rules.
enum class BehaviorRuleField { Minutes, Losses, ThresholdR, ThresholdAmount, Count, RequireReview };

std::string_view behaviorRuleKey(BehaviorRuleKind kind); // "cooldownAfterLoss", ...

// What the editor shows of one rule: the stored values, the editor's defaults where none are
// stored. A threshold is none when it is stored as null.
struct BehaviorRuleView {
    bool enabled = false;
    std::string mode = "warn";
    double minutes = 0;
    double losses = 0;
    double count = 0;
    bool requireReview = true;
    std::optional<double> thresholdR;
    std::optional<double> thresholdAmount;
};
BehaviorRuleView behaviorRuleView(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind);

// Switched on: the whole entry with `enabled` true. Switched off: `enabled` false, the rest kept
// (nothing is stored for a rule that was never switched on).
BehaviorRules withBehaviorRuleEnabled(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind, bool on);
// "warn" or "block"; the whole entry is stored, switched on.
BehaviorRules withBehaviorRuleMode(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind,
                                   std::string_view mode);
// A typed number for a field of the rule; none when the editor refuses it (not a number, or below
// the field's minimum: minutes 1, losses 2, counts 1). A threshold may be left blank or 0, which
// stores null. The tick box takes 1 for ticked and 0 for not.
std::optional<BehaviorRules> withBehaviorRuleField(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind,
                                                   BehaviorRuleField field, std::string_view typed);

// "Your behavior rules for {name}. ..." with "the active account" for a blank name.
std::string activeDisciplineIntro(std::string_view accountName);

} // namespace qm
