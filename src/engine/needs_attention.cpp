#include "engine/needs_attention.h"

#include "engine/rule_checks.h"
#include "engine/text.h"

#include <algorithm>
#include <unordered_map>

namespace qm {
namespace {

constexpr std::string_view kPlanDeviation = "Trading Plan Deviation";

struct GroupText {
    std::string_view group;
    std::string_view title;
    std::string_view description; // after "{n} trade(s) "
    std::string_view action;
};

constexpr GroupText kGroupTexts[] = {
    {kRuleMaxRisk, "Max Risk Breach", "exceeded max risk", "Next trade max risk reduced to 0.5%."},
    {kRuleMinimumRR, "Low R:R Setup", "below minimum R:R", "Only A-grade setups until score improves."},
    {kPlanDeviation, "Trading Plan Deviation", "outside A-grade setup rules", "Review plan before next trade."},
    {kRuleStopLoss, "Missing Stop Loss", "missing a stop loss", "Add a stop loss before logging."},
    {kRuleTakeProfit, "Missing Take Profit", "missing a take-profit target", "Add a take-profit target before logging."},
    {kRuleTradingPlan, "No Trading Plan", "flagged", "Attach a trading plan before logging."},
};

std::string trades(int n)
{
    return std::to_string(n) + (n > 1 ? " trades" : " trade");
}

bool isViolation(const RuleCheck& c)
{
    return !c.passed && !isExcludedFromViolations(c.ruleName);
}

struct Group {
    std::string name;
    bool critical = false;
    Instant newest{};
    std::size_t newestIndex = 0; // stored position of the newest member, for equal times
    std::unordered_set<const Trade*> members;
};

int levelRank(AttentionLevel level)
{
    return static_cast<int>(level);
}

} // namespace

std::string_view attentionLevelName(AttentionLevel level)
{
    switch (level) {
    case AttentionLevel::Critical:
        return "CRITICAL";
    case AttentionLevel::Warning:
        return "WARNING";
    case AttentionLevel::Info:
        break;
    }
    return "INFO";
}

std::string_view attentionGroup(std::string_view ruleName)
{
    if (ruleName == kRuleAllowedSetup || ruleName == kRuleAllowedSession) {
        return kPlanDeviation;
    }
    return ruleName;
}

std::string violationKey(const Trade& trade, std::size_t checkIndex)
{
    return trade.id + '#' + std::to_string(checkIndex);
}

NeedsAttention needsAttention(TradeList scope, std::string_view safeToTrade, Instant now,
                              const OpenedViolations& opened)
{
    NeedsAttention out;
    if (safeToTrade == "Stop") {
        out.items.push_back({"signal:halted", AttentionLevel::Warning, "Trading Halted",
                             "Daily or total loss limit reached.", "Wait for the next session before trading again.",
                             now, false});
    } else if (safeToTrade == "Caution") {
        out.items.push_back({"signal:buffer", AttentionLevel::Warning, "Daily Loss Buffer Low",
                             "Trade carefully - buffer is running low.", "Reduce size until the buffer resets.", now,
                             false});
    }
    int open = 0;
    int withoutNotes = 0;
    std::vector<Group> groups;
    std::unordered_map<std::string_view, std::size_t> groupIndex;
    for (std::size_t i = 0; i < scope.size(); ++i) {
        const Trade* t = scope[i].get();
        if (!t) {
            continue;
        }
        open += t->isOpen() ? 1 : 0;
        withoutNotes += trimmed(t->notes).empty() ? 1 : 0;
        std::optional<Instant> time;
        for (std::size_t c = 0; c < t->ruleChecks.size(); ++c) {
            const RuleCheck& check = t->ruleChecks[c];
            if (!isViolation(check)) {
                continue;
            }
            ++out.totalViolations;
            if (!opened.empty() && opened.count(violationKey(*t, c))) {
                continue;
            }
            if (!time) {
                time = resultTime(*t).value_or(Instant{});
            }
            const std::string_view name = attentionGroup(check.ruleName);
            auto [it, added] = groupIndex.try_emplace(name, groups.size());
            if (added) {
                // The key views the rule name inside the trade, which outlives this call.
                groups.push_back(Group{std::string(name), false, *time, i, {}});
            }
            Group& g = groups[it->second];
            g.critical = g.critical || check.severity == Severity::Critical;
            g.members.insert(t);
            if (*time > g.newest) {
                g.newest = *time;
                g.newestIndex = i;
            }
        }
    }
    if (open > 0) {
        out.items.push_back({"signal:open", AttentionLevel::Info, "Active Trades Open", trades(open) + " still open.",
                             "Close when finished.", now, false});
    }
    if (withoutNotes > 0) {
        out.items.push_back({"signal:notes", AttentionLevel::Info, "Journal Consistency",
                             trades(withoutNotes) + " missing pre-trade notes", "Notes required before next trade.",
                             now, false});
    }

    // Equal newest times: the newer-stored member first, as in the newest-first violation list.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.newest != b.newest ? a.newest > b.newest : a.newestIndex < b.newestIndex;
    });
    for (const Group& g : groups) {
        const int n = static_cast<int>(g.members.size());
        const auto text = std::find_if(std::begin(kGroupTexts), std::end(kGroupTexts),
                                       [&](const GroupText& gt) { return gt.group == g.name; });
        AttentionItem item;
        item.key = "group:" + g.name;
        item.level = g.critical ? AttentionLevel::Critical : AttentionLevel::Warning;
        if (text != std::end(kGroupTexts)) {
            item.title = std::string(text->title);
            item.description = trades(n) + " " + std::string(text->description);
            item.action = std::string(text->action);
        } else {
            item.title = g.name;
            item.description = trades(n) + " flagged";
            item.action = "Review this trade before your next one.";
        }
        item.sortTime = g.newest;
        item.clickable = true;
        out.items.push_back(std::move(item));
    }

    std::stable_sort(out.items.begin(), out.items.end(), [](const AttentionItem& a, const AttentionItem& b) {
        if (a.level != b.level) {
            return levelRank(a.level) < levelRank(b.level);
        }
        return a.sortTime > b.sortTime;
    });
    for (const auto& item : out.items) {
        switch (item.level) {
        case AttentionLevel::Critical:
            ++out.critical;
            break;
        case AttentionLevel::Warning:
            ++out.warning;
            break;
        case AttentionLevel::Info:
            ++out.info;
            break;
        }
    }
    return out;
}

std::vector<ViolationRow> violationRows(TradeList scope, const OpenedViolations& opened)
{
    std::vector<ViolationRow> rows;
    for (const auto& p : scope) {
        if (!p) {
            continue;
        }
        std::optional<Instant> time;
        for (std::size_t c = 0; c < p->ruleChecks.size(); ++c) {
            if (!isViolation(p->ruleChecks[c])) {
                continue;
            }
            std::string key = violationKey(*p, c);
            if (opened.count(key)) {
                continue;
            }
            if (!time) {
                time = resultTime(*p).value_or(Instant{});
            }
            rows.push_back({p, c, *time, std::move(key)});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ViolationRow& a, const ViolationRow& b) { return a.time > b.time; });
    return rows;
}

} // namespace qm
