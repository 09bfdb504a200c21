/*
 * Builds the getting-started checklist from the account, the active plan, the trades in scope and
 * a few counts, then sums up its progress. gettingStartedItems works out the done flags afresh on
 * each call and stores nothing, so a step can open again when its condition no longer holds, for
 * instance when the scope has no trades. checklistProgress takes the finished list and counts from
 * its flags alone.
 */
#include "engine/getting_started.h"

#include <algorithm>

namespace qm {

bool anyBehaviorRuleEnabled(const Account& account)
{
    if (!account.behaviorRules) {
        return false;
    }
    const BehaviorRules& r = *account.behaviorRules;
    const auto on = [](const auto& rule) { return rule && rule->enabled; };
    // A rule counts when it is both present and enabled. A new kind of rule has to be added here
    // too, or an account with just that rule on keeps its discipline step open.
    return on(r.cooldownAfterLoss) || on(r.cooldownAfterConsecutiveLosses) || on(r.pauseAfterRuleBreakingLoss) ||
           on(r.requireReviewAfterLargeLoss) || on(r.requireReviewAfterPlaybookMismatchLoss) ||
           on(r.dailyMaxTrades) || on(r.sessionMaxTrades);
}

std::vector<ChecklistItem> gettingStartedItems(const ChecklistInputs& in)
{
    // Stands in when there is no account, so the tests below need no null check; it must live as
    // long as the reference that may point to it.
    const Account empty;
    const Account& account = in.account ? *in.account : empty;
    const Plan* plan = in.activePlan;
    // Either is enough: a positive starting balance completes the step even when setupComplete is
    // false.
    const bool accountDone = account.setupComplete || account.startingBalance > 0;
    // Both limits must be above zero; a plan with a maximum risk of 1 and a minimum ratio of 0
    // stays open.
    const bool planDone = plan && plan->maxRiskPerTradePct > 0 && plan->minRiskRewardRatio > 0;
    const bool setupsDone = plan && !plan->allowedSetups.empty();
    const bool tradeDone = !in.scope.empty();
    const bool riskDone =
        std::any_of(in.scope.begin(), in.scope.end(), [](const TradePtr& t) { return t && t->plannedRisk > 0; });
    int withPnl = 0;
    for (const auto& t : in.scope) {
        // The order of the tests matters: the counter rises just for a trade that exists and has a
        // P&L. Stopping at the tenth spares a long journal a full pass, so withPnl is a threshold
        // test and not the true number.
        if (t && t->pnl && ++withPnl >= 10) {
            break;
        }
    }
    // The two flags ending each row are done and optional, in that order; swapping them would
    // still compile. The import and report rows have a fixed false for done, so they stay open for
    // good, and being optional they do not hold back the progress.
    return {
        {"account", "Set up your account profile", "Add your starting balance so risk can be calculated.",
         "Open My Account", "account", accountDone, false},
        {"plan", "Create your trading plan", "Set max risk per trade, minimum R:R, and daily loss limit.",
         "Open Trading Plan", "plans", planDone, false},
        {"setups", "Add your approved setups", "Only setups in your plan count as planned trades.", "Add setups",
         "plans", setupsDone, false},
        {"trade", "Log your first trade", "Capture the symbol, entry, stop, target, and reason.", "Log a trade", "new",
         tradeDone, false},
        {"riskguard", "Check a trade with Risk Guard", "See planned risk and R:R checked against your own rules.",
         "Open Log Trade", "new", riskDone, false},
        {"backup", "Create your first backup", "Keep a local backup copy of your journal on this computer.",
         "Open Settings", "settings", in.hasBackup, false},
        {"analytics", "Review your analytics after 10 trades",
         "Charts and edge insights show real patterns once you have data.", "Open Trades", "trades", withPnl >= 10,
         false},
        {"import", "Import broker history when ready", "Optional. Bring in past trades from a broker CSV export.",
         "Open Trades", "trades", false, true},
        {"playbook", "Write a playbook for your best setup",
         "Turn your setup's rules and checklist into a scorable playbook.", "Open Settings", "settings",
         in.playbooks > 0, false},
        {"discipline", "Turn on one Active Discipline rule",
         "Cooldowns, review gates, and trade caps based on your own rules.", "Open Settings", "settings",
         anyBehaviorRuleEnabled(account), false},
        {"template", "Save your first trade template", "One-click prefill for the setups you trade most.",
         "Open Log Trade", "new", in.templates > 0, false},
        {"assumptions", "Check your instrument assumptions",
         "Optional. Futures/CFD symbols use per-point multipliers you can verify or override.", "Open Settings",
         "settings", in.assumptions > 0, true},
        {"report", "Export your first report",
         "Optional. Weekly reviews from the Review tab, account reports from My Account.", "Open Review", "review",
         false, true},
    };
}

ChecklistProgress checklistProgress(const std::vector<ChecklistItem>& items)
{
    ChecklistProgress p;
    for (const auto& item : items) {
        // Optional items are left out of both numbers, so done can reach total. Of the 13 items
        // built above 3 are optional, which makes the total 10.
        if (!item.optional) {
            ++p.total;
            p.done += item.done ? 1 : 0;
        }
    }
    return p;
}

} // namespace qm
