/*
 * Collects rule violations into groups and joins them with signals about the account and the
 * journal in one sorted, counted list. needsAttention walks the scope and feeds an AttentionTally,
 * which keeps counts and groups in its State until finish builds the items. Callers with their own
 * walk feed the parts themselves: addCounts once per trade, then addViolation, or groupSlot and
 * addViolationAt. violationRows walks the checks separately and lists them one by one, sharing
 * isViolation and violationKey with the tally so that both agree on what counts and what was
 * opened.
 */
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

// finish looks a group up here by name; one without a row gets its own name as title and general
// wording. The allowed-setup and allowed-session rules need no row, as attentionGroup folds them
// into the plan deviation.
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

// A failed check of an excluded rule is passed over as well, so it reaches neither a group nor the
// total.
bool isViolation(const RuleCheck& c)
{
    return !c.passed && !isExcludedFromViolations(c.ruleName);
}

struct Group {
    std::string name;
    bool critical = false;
    Instant newest{};
    std::size_t newestIndex = 0; // stored position of the newest member, for equal times
    int trades = 0;
    const void* lastTrade = nullptr; // a trade's violations arrive together: count it once
};

// The enum's declaration order is the severity order: Critical is 0 and sorts first, so reordering
// AttentionLevel would reorder the list.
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

// The result views either a constant or the argument's own text, so the rule name has to live as
// long as the result is used.
std::string_view attentionGroup(std::string_view ruleName)
{
    if (ruleName == kRuleAllowedSetup || ruleName == kRuleAllowedSession) {
        return kPlanDeviation;
    }
    return ruleName;
}

// The index counts passed checks too: the third entry of ruleChecks in trade "t7" gives "t7#2". A
// key stays right only while the order of the trade's checks does.
std::string violationKey(const Trade& trade, std::size_t checkIndex)
{
    return trade.id + '#' + std::to_string(checkIndex);
}

struct AttentionTally::State {
    // Held by reference, so the caller's set has to outlive the tally.
    const OpenedViolations& opened;
    int open = 0;
    int withoutNotes = 0;
    int totalViolations = 0;
    std::vector<Group> groups;
    // Keys view rule names inside the trades (or a constant), which outlive the tally.
    std::unordered_map<std::string_view, std::size_t> index;
};

AttentionTally::AttentionTally(const OpenedViolations& opened) : state_(new State{opened, 0, 0, 0, {}, {}}) {}

AttentionTally::~AttentionTally()
{
    delete state_;
}

bool AttentionTally::hasViolations(const Trade& t)
{
    return std::any_of(t.ruleChecks.begin(), t.ruleChecks.end(), isViolation);
}

void AttentionTally::add(const Trade& t, std::size_t position, Instant time)
{
    State& st = *state_;
    addCounts(t.isOpen(), trimmed(t.notes).empty());
    for (std::size_t c = 0; c < t.ruleChecks.size(); ++c) {
        const RuleCheck& check = t.ruleChecks[c];
        if (!isViolation(check)) {
            continue;
        }
        // An opened violation still counts in the total but makes no group, so a group disappears
        // once its last violation is opened. The empty test avoids building a key string when
        // nothing was opened.
        if (!st.opened.empty() && st.opened.count(violationKey(t, c))) {
            ++st.totalViolations;
            continue;
        }
        addViolation(&t, attentionGroup(check.ruleName), check.severity == Severity::Critical, position, time);
    }
}

void AttentionTally::addCounts(bool open, bool notesBlank)
{
    state_->open += open ? 1 : 0;
    state_->withoutNotes += notesBlank ? 1 : 0;
}

bool AttentionTally::anyOpened() const
{
    return !state_->opened.empty();
}

void AttentionTally::addViolation(const void* trade, std::string_view group, bool critical, std::size_t position,
                                  Instant time)
{
    addViolationAt(groupSlot(group, position, time), trade, critical, position, time);
}

// A new group starts with this violation's time and position, but its trade count stays zero until
// addViolationAt runs. The result is an index, so it stays good while the vector grows.
std::size_t AttentionTally::groupSlot(std::string_view group, std::size_t position, Instant time)
{
    State& st = *state_;
    auto [it, added] = st.index.try_emplace(group, st.groups.size());
    if (added) {
        st.groups.push_back(Group{std::string(group), false, time, position, 0, nullptr});
    }
    return it->second;
}

void AttentionTally::addViolationAt(std::size_t slot, const void* trade, bool critical, std::size_t position,
                                    Instant time)
{
    State& st = *state_;
    ++st.totalViolations;
    Group& g = st.groups[slot];
    g.critical = g.critical || critical;
    // Only the previous trade is remembered. A trade that broke both the setup and session rules
    // adds one to trades and two to the total; fed in the order A, B, A, trade A would count
    // twice.
    if (g.lastTrade != trade) {
        g.lastTrade = trade;
        ++g.trades;
    }
    // At equal times the member offered first keeps its position, which is the lowest one when
    // trades come in scope order.
    if (time > g.newest) {
        g.newest = time;
        g.newestIndex = position;
    }
}

// Call this after the last violation: it sorts the groups in place, so the index and the slots
// handed out earlier may then point at other groups.
NeedsAttention AttentionTally::finish(SafeToTrade safeToTrade, Instant now)
{
    State& st = *state_;
    NeedsAttention out;
    out.totalViolations = st.totalViolations;
    // Signals carry now as their time, which puts them ahead of older groups of the same level; a
    // critical group still comes before them.
    if (safeToTrade == SafeToTrade::Stop) {
        out.items.push_back({"signal:halted", AttentionLevel::Warning, "Trading Halted",
                             "Daily or total loss limit reached.", "Wait for the next session before trading again.",
                             now, false});
    } else if (safeToTrade == SafeToTrade::Caution) {
        out.items.push_back({"signal:buffer", AttentionLevel::Warning, "Daily Loss Buffer Low",
                             "Trade carefully - buffer is running low.", "Reduce size until the buffer resets.", now,
                             false});
    }
    if (st.open > 0) {
        out.items.push_back({"signal:open", AttentionLevel::Info, "Active Trades Open",
                             trades(st.open) + " still open.", "Close when finished.", now, false});
    }
    if (st.withoutNotes > 0) {
        out.items.push_back({"signal:notes", AttentionLevel::Info, "Journal Consistency",
                             trades(st.withoutNotes) + " missing pre-trade notes", "Notes required before next trade.",
                             now, false});
    }

    std::vector<Group>& groups = st.groups;
    // Equal newest times: the newer-stored member first, as in the newest-first violation list.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        // For one and the same time, a group whose newest member sits at position 2 goes before
        // one at position 5.
        return a.newest != b.newest ? a.newest > b.newest : a.newestIndex < b.newestIndex;
    });
    for (const Group& g : groups) {
        const auto text = std::find_if(std::begin(kGroupTexts), std::end(kGroupTexts),
                                       [&](const GroupText& gt) { return gt.group == g.name; });
        AttentionItem item;
        item.key = "group:" + g.name;
        item.level = g.critical ? AttentionLevel::Critical : AttentionLevel::Warning;
        if (text != std::end(kGroupTexts)) {
            item.title = std::string(text->title);
            item.description = trades(g.trades) + " " + std::string(text->description);
            item.action = std::string(text->action);
        } else {
            item.title = g.name;
            item.description = trades(g.trades) + " flagged";
            item.action = "Review this trade before your next one.";
        }
        item.sortTime = g.newest;
        item.clickable = true;
        out.items.push_back(std::move(item));
    }

    // Stability keeps the order of the previous sort for groups that tie on level and time.
    std::stable_sort(out.items.begin(), out.items.end(), [](const AttentionItem& a, const AttentionItem& b) {
        if (a.level != b.level) {
            return levelRank(a.level) < levelRank(b.level);
        }
        return a.sortTime > b.sortTime;
    });
    // These count list items, not violations: a critical group of four trades adds one.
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

NeedsAttention needsAttention(TradeList scope, SafeToTrade safeToTrade, Instant now,
                              const OpenedViolations& opened)
{
    AttentionTally tally(opened);
    for (std::size_t i = 0; i < scope.size(); ++i) {
        if (!scope[i]) {
            continue;
        }
        const Trade& t = *scope[i];
        // add uses the time only for violations, so the lookup is skipped for a trade without
        // them. A trade with no result time gets the minimum, so a dated one in its group takes
        // over as newest.
        const Instant time = AttentionTally::hasViolations(t) ? resultTime(t).value_or(Instant::min()) : Instant::min();
        tally.add(t, i, time);
    }
    return tally.finish(safeToTrade, now);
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
            // Worked out at the trade's first row and reused for its others.
            if (!time) {
                time = resultTime(*p).value_or(Instant::min());
            }
            rows.push_back({p, c, *time, std::move(key)});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ViolationRow& a, const ViolationRow& b) { return a.time > b.time; });
    return rows;
}

} // namespace qm
