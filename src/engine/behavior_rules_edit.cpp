/*
 * Reads and edits an account's behaviour rules for an editor, one rule kind at a time. The edits
 * copy the rules, change the entry of the chosen kind and return the copy, so the caller decides
 * whether to store it. Since the entries have different types, withEntry maps a kind to its entry
 * and hands it to a generic callable. Materialise builds on that to switch an entry on and fill
 * its gaps, after which its fields can be dereferenced.
 */
#include "engine/behavior_rules_edit.h"

#include "engine/form_numbers.h"
#include "engine/text.h"

#include <cmath>
#include <type_traits>

namespace qm {

namespace {

// Starting values for numbers that were never stored; a stored number, whatever it is, takes
// precedence.
constexpr double kCooldownMinutes = 15;
constexpr double kStreakLosses = 3;
constexpr double kStreakMinutes = 30;
constexpr double kLargeLossR = 2;
constexpr double kDailyCount = 5;
constexpr double kSessionCount = 3;

// Fills what was never stored with the editor's defaults and switches the entry on.
template <class Entry> void switchOn(Entry& entry)
{
    entry.enabled = true;
    // A stored "warn" or "block" is kept; an empty or unknown mode becomes the milder "warn".
    if (entry.mode != "warn" && entry.mode != "block") {
        entry.mode = "warn";
    }
}

void fillDefaults(CooldownAfterLossRule& e)
{
    e.minutes = e.minutes.value_or(kCooldownMinutes);
}
void fillDefaults(CooldownAfterConsecutiveLossesRule& e)
{
    e.losses = e.losses.value_or(kStreakLosses);
    e.minutes = e.minutes.value_or(kStreakMinutes);
}
void fillDefaults(PauseAfterRuleBreakingLossRule& e)
{
    e.requireReview = e.requireReview.value_or(true);
}
void fillDefaults(RequireReviewAfterLargeLossRule& e)
{
    // There are two levels: absent means never stored, while a stored null means there is no
    // threshold. Only the absent case gets a default, so a threshold the trader cleared does not
    // come back as 2.
    if (!e.thresholdR) {
        e.thresholdR.emplace(kLargeLossR);
    }
    if (!e.thresholdAmount) {
        // Emplace makes the outer value present with null inside; assigning nullopt would leave
        // the field absent.
        e.thresholdAmount.emplace(std::nullopt); // stored as null
    }
}
// This rule has no numbers to fill, but the generic lambda in materialise needs an overload for
// its type.
void fillDefaults(RequireReviewAfterPlaybookMismatchLossRule&) {}

// Calls `edit` with the entry of that kind (created when absent) and its default count.
template <class Edit> void withEntry(BehaviorRules& rules, BehaviorRuleKind kind, Edit&& edit)
{
    // The entry is created even if `edit` only reads it, so a caller that must not add one has to
    // test hasEntry first. `edit` is compiled for each entry type and may touch only members they
    // share, unless it branches on the type.
    switch (kind) {
    case BehaviorRuleKind::CooldownAfterLoss: {
        auto& e = rules.cooldownAfterLoss;
        if (!e) {
            e.emplace();
        }
        edit(*e);
        return;
    }
    case BehaviorRuleKind::CooldownAfterConsecutiveLosses: {
        auto& e = rules.cooldownAfterConsecutiveLosses;
        if (!e) {
            e.emplace();
        }
        edit(*e);
        return;
    }
    case BehaviorRuleKind::PauseAfterRuleBreakingLoss: {
        auto& e = rules.pauseAfterRuleBreakingLoss;
        if (!e) {
            e.emplace();
        }
        edit(*e);
        return;
    }
    case BehaviorRuleKind::RequireReviewAfterLargeLoss: {
        auto& e = rules.requireReviewAfterLargeLoss;
        if (!e) {
            e.emplace();
        }
        edit(*e);
        return;
    }
    case BehaviorRuleKind::DailyMaxTrades:
    case BehaviorRuleKind::SessionMaxTrades: {
        // Both caps have the same entry type, so the kind alone tells them apart.
        auto& e = kind == BehaviorRuleKind::DailyMaxTrades ? rules.dailyMaxTrades : rules.sessionMaxTrades;
        if (!e) {
            e.emplace();
        }
        edit(*e);
        return;
    }
    case BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss: {
        auto& e = rules.requireReviewAfterPlaybookMismatchLoss;
        if (!e) {
            e.emplace();
        }
        edit(*e);
        return;
    }
    }
}

double defaultCount(BehaviorRuleKind kind)
{
    return kind == BehaviorRuleKind::DailyMaxTrades ? kDailyCount : kSessionCount;
}

// Switches the entry on with every default filled.
void materialise(BehaviorRules& rules, BehaviorRuleKind kind)
{
    withEntry(rules, kind, [kind](auto& e) {
        switchOn(e);
        using E = std::decay_t<decltype(e)>;
        // The two caps share a type but not a default, so their count is filled here, where the
        // kind is known: 5 per day or 3 per session. Other types pick their fillDefaults overload.
        if constexpr (std::is_same_v<E, TradeCountRule>) {
            e.count = e.count.value_or(defaultCount(kind));
        } else {
            fillDefaults(e);
        }
    });
}

bool hasEntry(const BehaviorRules& rules, BehaviorRuleKind kind)
{
    switch (kind) {
    case BehaviorRuleKind::CooldownAfterLoss:
        return rules.cooldownAfterLoss.has_value();
    case BehaviorRuleKind::CooldownAfterConsecutiveLosses:
        return rules.cooldownAfterConsecutiveLosses.has_value();
    case BehaviorRuleKind::PauseAfterRuleBreakingLoss:
        return rules.pauseAfterRuleBreakingLoss.has_value();
    case BehaviorRuleKind::RequireReviewAfterLargeLoss:
        return rules.requireReviewAfterLargeLoss.has_value();
    case BehaviorRuleKind::DailyMaxTrades:
        return rules.dailyMaxTrades.has_value();
    case BehaviorRuleKind::SessionMaxTrades:
        return rules.sessionMaxTrades.has_value();
    case BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss:
        return rules.requireReviewAfterPlaybookMismatchLoss.has_value();
    }
    // Reached only by a value outside the enumeration, since the switch covers each named kind.
    return false;
}

} // namespace

// These keys have the same spelling as the `rule` values the behaviour guard puts in its reasons,
// so the two must change together.
std::string_view behaviorRuleKey(BehaviorRuleKind kind)
{
    switch (kind) {
    case BehaviorRuleKind::CooldownAfterLoss:
        return "cooldownAfterLoss";
    case BehaviorRuleKind::CooldownAfterConsecutiveLosses:
        return "cooldownAfterConsecutiveLosses";
    case BehaviorRuleKind::PauseAfterRuleBreakingLoss:
        return "pauseAfterRuleBreakingLoss";
    case BehaviorRuleKind::RequireReviewAfterLargeLoss:
        return "requireReviewAfterLargeLoss";
    case BehaviorRuleKind::DailyMaxTrades:
        return "dailyMaxTrades";
    case BehaviorRuleKind::SessionMaxTrades:
        return "sessionMaxTrades";
    case BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss:
        return "requireReviewAfterPlaybookMismatchLoss";
    }
    return "";
}

BehaviorRuleView behaviorRuleView(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind)
{
    BehaviorRules filled = rules.value_or(BehaviorRules{});
    // Must be read before withEntry, which would create the entry and make it look stored.
    const bool stored = hasEntry(filled, kind);
    bool enabled = false;
    // The flag is saved before materialise, which switches the entry on in this local copy.
    // Without that order a disabled rule would be shown as enabled.
    withEntry(filled, kind, [&enabled](auto& e) { enabled = e.enabled; });
    materialise(filled, kind);
    BehaviorRuleView view;
    view.enabled = stored && enabled;
    const auto& r = filled;
    // Materialise has filled the chosen entry, so the dereferences below hold for that kind only.
    // A rule that was never stored thus shows its defaults, for example 15 minutes and "warn",
    // while `enabled` stays false.
    switch (kind) {
    case BehaviorRuleKind::CooldownAfterLoss:
        view.mode = r.cooldownAfterLoss->mode;
        view.minutes = *r.cooldownAfterLoss->minutes;
        break;
    case BehaviorRuleKind::CooldownAfterConsecutiveLosses:
        view.mode = r.cooldownAfterConsecutiveLosses->mode;
        view.losses = *r.cooldownAfterConsecutiveLosses->losses;
        view.minutes = *r.cooldownAfterConsecutiveLosses->minutes;
        break;
    case BehaviorRuleKind::PauseAfterRuleBreakingLoss:
        view.mode = r.pauseAfterRuleBreakingLoss->mode;
        view.requireReview = *r.pauseAfterRuleBreakingLoss->requireReview;
        break;
    case BehaviorRuleKind::RequireReviewAfterLargeLoss:
        view.mode = r.requireReviewAfterLargeLoss->mode;
        // The dereference removes the outer level only, so a threshold stored as null reaches the
        // view as an empty value.
        view.thresholdR = *r.requireReviewAfterLargeLoss->thresholdR;
        view.thresholdAmount = *r.requireReviewAfterLargeLoss->thresholdAmount;
        break;
    case BehaviorRuleKind::DailyMaxTrades:
        view.mode = r.dailyMaxTrades->mode;
        view.count = *r.dailyMaxTrades->count;
        break;
    case BehaviorRuleKind::SessionMaxTrades:
        view.mode = r.sessionMaxTrades->mode;
        view.count = *r.sessionMaxTrades->count;
        break;
    case BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss:
        view.mode = r.requireReviewAfterPlaybookMismatchLoss->mode;
        break;
    }
    return view;
}

BehaviorRules withBehaviorRuleEnabled(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind, bool on)
{
    BehaviorRules next = rules.value_or(BehaviorRules{});
    if (on) {
        materialise(next, kind);
    } else if (hasEntry(next, kind)) {
        withEntry(next, kind, [](auto& e) { e.enabled = false; });
    }
    return next;
}

BehaviorRules withBehaviorRuleMode(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind,
                                   std::string_view mode)
{
    BehaviorRules next = rules.value_or(BehaviorRules{});
    // Choosing a mode also switches the rule on and fills its defaults, even if it was off before.
    materialise(next, kind);
    const std::string chosen = mode == "block" ? "block" : "warn";
    withEntry(next, kind, [&chosen](auto& e) { e.mode = chosen; });
    return next;
}

// Returns nothing when the text is refused or the field does not belong to the rule kind;
// otherwise returns the rules with the one field changed and the rule switched on.
std::optional<BehaviorRules> withBehaviorRuleField(const std::optional<BehaviorRules>& rules, BehaviorRuleKind kind,
                                                   BehaviorRuleField field, std::string_view typed)
{
    const std::string text(trimmed(typed));
    const bool threshold = field == BehaviorRuleField::ThresholdR || field == BehaviorRuleField::ThresholdAmount;
    std::optional<double> number;
    // Blank text is allowed only for the two thresholds, where it means "no threshold". For the
    // other fields `number` is therefore always set past this block, which the dereferences below
    // rely on.
    if (!(threshold && text.empty())) {
        number = formNumber(text);
        if (!number || !std::isfinite(*number)) {
            return std::nullopt;
        }
    }
    double minimum = 0;
    switch (field) {
    case BehaviorRuleField::Minutes:
    case BehaviorRuleField::Count:
        minimum = 1;
        break;
    case BehaviorRuleField::Losses:
        // One loss is not a streak, so "1" is refused here. Whole numbers are not enforced at this
        // point; the guard rounds a fractional count up.
        minimum = 2;
        break;
    case BehaviorRuleField::ThresholdR:
    case BehaviorRuleField::ThresholdAmount:
    case BehaviorRuleField::RequireReview:
        minimum = 0;
        break;
    }
    // The limits are inclusive: "1" minute is accepted and "0.5" is refused. A threshold of 0
    // passes and is turned into null below.
    if (number && *number < minimum) {
        return std::nullopt;
    }

    BehaviorRules next = rules.value_or(BehaviorRules{});
    // Creates the entry if needed, so the cases below can write to it directly.
    materialise(next, kind);
    // Stays false when field and kind do not match, such as Losses for a daily cap; the edited
    // copy is then dropped.
    bool applied = false;
    switch (field) {
    case BehaviorRuleField::Minutes:
        if (kind == BehaviorRuleKind::CooldownAfterLoss) {
            next.cooldownAfterLoss->minutes = *number;
            applied = true;
        } else if (kind == BehaviorRuleKind::CooldownAfterConsecutiveLosses) {
            next.cooldownAfterConsecutiveLosses->minutes = *number;
            applied = true;
        }
        break;
    case BehaviorRuleField::Losses:
        if (kind == BehaviorRuleKind::CooldownAfterConsecutiveLosses) {
            next.cooldownAfterConsecutiveLosses->losses = *number;
            applied = true;
        }
        break;
    case BehaviorRuleField::Count:
        if (kind == BehaviorRuleKind::DailyMaxTrades) {
            next.dailyMaxTrades->count = *number;
            applied = true;
        } else if (kind == BehaviorRuleKind::SessionMaxTrades) {
            next.sessionMaxTrades->count = *number;
            applied = true;
        }
        break;
    case BehaviorRuleField::ThresholdR:
    case BehaviorRuleField::ThresholdAmount:
        if (kind == BehaviorRuleKind::RequireReviewAfterLargeLoss) {
            // A value of 0 (or nothing) is stored as null.
            const std::optional<double> value = number && *number != 0 ? number : std::nullopt;
            // Null is stored explicitly and not left absent, so the next materialise does not put
            // the default of 2 back into a cleared R threshold.
            auto& entry = *next.requireReviewAfterLargeLoss;
            (field == BehaviorRuleField::ThresholdR ? entry.thresholdR : entry.thresholdAmount).emplace(value);
            applied = true;
        }
        break;
    case BehaviorRuleField::RequireReview:
        if (kind == BehaviorRuleKind::PauseAfterRuleBreakingLoss) {
            // The switch arrives as typed text like the other fields: "0" turns the review off and
            // a positive number turns it on; negatives were refused above.
            next.pauseAfterRuleBreakingLoss->requireReview = *number != 0;
            applied = true;
        }
        break;
    }
    if (!applied) {
        return std::nullopt;
    }
    return next;
}

std::string activeDisciplineIntro(std::string_view accountName)
{
    std::string name(trimmed(accountName));
    // A name made only of blanks is empty after trimming and gets the general wording, so the
    // sentence still reads properly.
    if (name.empty()) {
        name = "the active account";
    }
    return "Your behavior rules for " + name +
           ". All rules are off by default; Warn asks before logging, Block stops new trades until your own "
           "recovery condition clears (time, review, or day rollover). Applies to the active account, based on "
           "your logged trades and your rules.";
}

} // namespace qm
