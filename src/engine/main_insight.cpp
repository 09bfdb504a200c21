/*
 * Adds closed trades to running sums and turns those sums into one headline with a supporting
 * detail. Trades enter through add, or through setupSlot followed by addClosed, and each lands on
 * several tallies at once: plan followed or broken, setup approved or not, its setup's group, and
 * the losers when R is negative. finish tests the pattern the focus asks for and falls back to a
 * general average when it does not hold. The plan is held by pointer and read throughout, so it
 * has to outlive the tally.
 */
#include "engine/main_insight.h"

#include "engine/text.h"
#include "model/number_text.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qm {
namespace {

using Side = InsightTally::Side;

std::string count(int n)
{
    return std::to_string(n);
}

// The second text has to be lower-cased already. Only the first is folded, for A to Z alone, so
// other bytes must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view lowerB)
{
    if (a.size() != lowerB.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i];
        if (((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c) != lowerB[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

InsightTally::InsightTally(const Plan* plan) : plan_(plan)
{
    if (plan) {
        for (const auto& setup : plan->allowedSetups) {
            std::string key = asciiLower(trimmed(setup));
            // A blank entry is dropped, so a trade without a setup can never match an allowed one.
            if (!key.empty()) {
                allowed_.push_back(std::move(key));
            }
        }
    }
}

void InsightTally::add(const Trade& t)
{
    // A skipped trade does not count towards the minimum number of trades either.
    if (!t.closedAt || t.closedAt->empty() || !t.rMultiple || !std::isfinite(*t.rMultiple)) {
        return;
    }
    addClosed(*t.rMultiple, t.followedPlan, t.plannedRR, setupSlot(t.setup));
}

// Approval ignores ASCII case but grouping does not: with "Breakout" allowed, "breakout" is
// approved too, yet the two spellings form separate groups.
InsightTally::SetupSlot InsightTally::setupSlot(std::string_view setupText)
{
    const std::string_view setup = trimmed(setupText);
    bool allowed = false;
    for (const auto& key : allowed_) {
        allowed = allowed || sameIgnoringCase(setup, key);
    }
    const std::string_view group = setup.empty() ? std::string_view("(no setup)") : setup;
    auto [it, added] = setupIndex_.try_emplace(group, setups_.size());
    // The index stored above is the size before this push, so it points at the entry added here.
    if (added) {
        setups_.emplace_back(group, Side{});
    }
    return SetupSlot{it->second, allowed};
}

void InsightTally::addClosed(double r, bool followedPlan, double plannedRR, SetupSlot slot)
{
    all_.add(r);
    (followedPlan ? followed_ : broke_).add(r);
    if (r < 0) {
        losers_.add(r);
        // A planned ratio of zero or less is not counted as below the minimum, though the loss
        // stays in losers_ and so in the total that the risk pattern measures against.
        if (plan_ && plannedRR > 0 && plannedRR < plan_->minRiskRewardRatio) {
            belowMinimum_.add(r);
        }
    }
    (slot.allowed ? inPlan_ : outside_).add(r);
    setups_[slot.group].second.add(r);
}

Insight InsightTally::finish(MainInsightFocus focus) const
{
    if (all_.count == 0) {
        return {"Your first insight will appear after you log trades.",
                "Log or import trades to unlock discipline insights.", false};
    }
    if (all_.count < kInsightMinimumTrades) {
        return {"Not enough trade data yet.",
                "Log more trades to unlock discipline insights. " + count(all_.count) + " of " +
                    count(kInsightMinimumTrades) + " closed trades so far.",
                false};
    }
    const auto discipline = [&]() -> std::optional<Insight> {
        // Equal averages give no insight, and one trade on either side is too few to compare.
        if (followed_.count < 2 || broke_.count < 2 || !(followed_.average() > broke_.average())) {
            return std::nullopt;
        }
        return Insight{"Trades that broke your plan cost you the most.",
                       "Trades that followed your plan averaged " + insightR(followed_.average()) + "R across " +
                           count(followed_.count) + " trades, versus " + insightR(broke_.average()) + "R across " +
                           count(broke_.count) + " that broke it.",
                       true};
    };
    const auto risk = [&]() -> std::optional<Insight> {
        // Both sums are zero or negative, hence the absolute values. With losers at -8R, of which
        // -5R was below the minimum, 5 >= 4 holds and the share of 62.5 is written as 63%.
        if (!plan_ || !(plan_->minRiskRewardRatio > 0) || losers_.count < 3 ||
            !(std::fabs(belowMinimum_.sum) >= std::fabs(losers_.sum) / 2)) {
            return std::nullopt;
        }
        const double share = losers_.sum != 0 ? belowMinimum_.sum / losers_.sum * 100 : 0;
        return Insight{"Most losing R came from trades below your minimum R:R.",
                       jsNumber(std::floor(share + 0.5)) + "% of your losing R came from trades planned under " +
                           jsNumber(plan_->minRiskRewardRatio) + "R.",
                       true};
    };
    const auto performance = [&]() -> std::optional<Insight> {
        // Without allowed setups each trade would fall outside, leaving nothing to compare.
        if (allowed_.empty() || inPlan_.count < 2 || outside_.count < 2 ||
            !(inPlan_.average() > outside_.average())) {
            return std::nullopt;
        }
        return Insight{"Your best results came from approved setups.",
                       "Approved setups averaged " + insightR(inPlan_.average()) + "R across " + count(inPlan_.count) +
                           " trades, versus " + insightR(outside_.average()) + "R on " + count(outside_.count) +
                           " trades outside your plan.",
                       true};
    };
    const auto accountKiller = [&]() -> std::optional<Insight> {
        const std::pair<std::string_view, Side>* worst = nullptr;
        for (const auto& g : setups_) {
            // The sum is net of winners: -2, -1 and 1.5 give -1.5R and qualify, while three trades
            // netting -0.9R do not. On a tie the strict comparison keeps the group met first.
            if (g.second.count >= 3 && g.second.sum <= -1 && (!worst || g.second.sum < worst->second.sum)) {
                worst = &g;
            }
        }
        if (!worst) {
            return std::nullopt;
        }
        const std::string name(worst->first);
        return Insight{"Most losing R is concentrated in one setup: " + name + ".",
                       name + " produced a net " + insightR(worst->second.sum) + "R across " +
                           count(worst->second.count) + " closed trades \u2014 your single largest R drain.",
                       true};
    };
    std::optional<Insight> found;
    switch (focus) {
    case MainInsightFocus::Discipline:
        found = discipline();
        break;
    case MainInsightFocus::Risk:
        found = risk();
        break;
    case MainInsightFocus::Performance:
        found = performance();
        break;
    case MainInsightFocus::AccountKiller:
        found = accountKiller();
        break;
    // Auto takes the first pattern that holds, in this fixed order. The account killer is reported
    // only when it is the chosen focus.
    case MainInsightFocus::Auto:
        found = discipline();
        if (!found) {
            found = risk();
        }
        if (!found) {
            found = performance();
        }
        break;
    }
    if (found) {
        return *found;
    }
    // A chosen focus whose pattern does not hold also ends here, without trying the others.
    return {"Keep logging to sharpen your edge.",
            "Across " + count(all_.count) + " closed trades your average result is " + insightR(all_.average()) +
                "R. No single dominant pattern stands out yet.",
            true};
}

Insight mainInsight(TradeList scope, const Plan* plan, MainInsightFocus focus)
{
    InsightTally tally(plan);
    for (const auto& p : scope) {
        if (p) {
            tally.add(*p);
        }
    }
    return tally.finish(focus);
}

std::string insightR(double value)
{
    // Adding a half before the floor sends 0.25 to 0.3 and -0.25 to -0.2; a small loss such as
    // -0.04 becomes 0.
    const double rounded = std::floor(value * 10 + 0.5) / 10;
    return jsNumber(rounded == 0 ? 0.0 : rounded);
}

std::string_view insightFocusLabel(MainInsightFocus focus)
{
    switch (focus) {
    case MainInsightFocus::Discipline:
        return "Discipline";
    case MainInsightFocus::Risk:
        return "Risk";
    case MainInsightFocus::Performance:
        return "Performance";
    case MainInsightFocus::AccountKiller:
        return "Account Killer";
    case MainInsightFocus::Auto:
        break;
    }
    return "Auto";
}

} // namespace qm
