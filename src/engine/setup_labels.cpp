/*
 * Counts, checks and rewrites setup names and mistake tags across a whole journal. Names are
 * compared trimmed and case-sensitively, and the same tests find the trades for a count and for a
 * rename, so the two agree. The edits take the journal by value and return the changed copy.
 * Trades sit behind shared pointers, so an edit clones the trade and swaps the pointer, while
 * plans and playbooks are edited in place in that copy.
 */
#include "engine/setup_labels.h"

#include "engine/text.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace qm {

namespace {

// Counts names in the order first met.
class Tally
{
public:
    // With n = 0 a new name gets its place in the list and a known name keeps its count.
    void add(std::string_view name, std::size_t n = 1)
    {
        // The size before the push is the new entry's position, so index_ and counts_ must grow
        // together.
        auto [it, inserted] = index_.try_emplace(std::string(name), counts_.size());
        if (inserted) {
            counts_.push_back({it->first, 0});
        }
        counts_[it->second].trades += n;
    }
    std::vector<LabelCount> sorted() &&
    {
        std::stable_sort(counts_.begin(), counts_.end(),
                         [](const LabelCount& a, const LabelCount& b) { return a.trades > b.trades; });
        return std::move(counts_);
    }

private:
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<LabelCount> counts_;
};

// Only the stored tags are trimmed here, so `tag` must arrive trimmed; carriesSetup has the same
// rule.
bool carriesTag(const Trade& trade, std::string_view tag)
{
    return std::any_of(trade.mistakeTags.begin(), trade.mistakeTags.end(),
                       [&](const std::string& t) { return trimmed(t) == tag; });
}

bool carriesSetup(const Trade& trade, std::string_view name)
{
    return trimmed(trade.setup) == name || trimmed(trade.strategy) == name;
}

// Trimmed, blanks and repeats dropped, `from` replaced by `to`.
std::vector<std::string> replacedInList(const std::vector<std::string>& items, std::string_view from,
                                        std::string_view to)
{
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const std::string& item : items) {
        std::string_view t = trimmed(item);
        if (t == from) {
            t = to;
        }
        // Replacement comes before the repeat test, so a merge leaves one entry: {"A", "B", "A"}
        // with A changed to B gives {"B"}.
        if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) {
            out.emplace_back(t);
        }
    }
    return out;
}

} // namespace

std::vector<LabelCount> labelCounts(const Journal& journal, LabelKind kind)
{
    Tally tally;
    for (const TradePtr& trade : journal.trades) {
        if (kind == LabelKind::Setup) {
            const std::string_view name = trimmed(trade->setup.empty() ? trade->strategy : trade->setup);
            if (!name.empty()) {
                tally.add(name);
            }
        } else {
            for (const std::string& tag : trade->mistakeTags) {
                const std::string_view name = trimmed(tag);
                if (!name.empty()) {
                    tally.add(name);
                }
            }
        }
    }
    // Plans come after the trades, so names already counted keep their figures: A on three trades
    // and a plan listing A and B give A 3, B 0.
    if (kind == LabelKind::Setup) {
        for (const Plan& plan : journal.plans) {
            for (const std::string& setup : plan.allowedSetups) {
                const std::string_view name = trimmed(setup);
                if (!name.empty()) {
                    tally.add(name, 0);
                }
            }
        }
    }
    return std::move(tally).sorted();
}

// Can exceed the figure in labelCounts: a trade with setup A and strategy B is listed under A
// there, yet counts for either name here.
std::size_t labelTradeCount(const Journal& journal, LabelKind kind, std::string_view name)
{
    name = trimmed(name);
    return static_cast<std::size_t>(std::count_if(journal.trades.begin(), journal.trades.end(), [&](const TradePtr& t) {
        return kind == LabelKind::Setup ? carriesSetup(*t, name) : carriesTag(*t, name);
    }));
}

// A change of case alone is a change, so "orb" to "ORB" is Ok.
RelabelCheck checkRelabel(std::string_view oldName, std::string_view newName)
{
    newName = trimmed(newName);
    if (newName.empty()) {
        return RelabelCheck::NameRequired;
    }
    return newName == trimmed(oldName) ? RelabelCheck::Unchanged : RelabelCheck::Ok;
}

RelabelResult relabel(Journal journal, LabelKind kind, std::string_view oldName, std::string_view newName,
                      Instant now)
{
    // Owned copies, because the views passed in may point at journal strings that the loops below
    // overwrite.
    const std::string from(trimmed(oldName));
    const std::string to(trimmed(newName));
    const std::string nowIso = toIso(now);
    RelabelResult result;
    for (TradePtr& trade : journal.trades) {
        const bool hit = kind == LabelKind::Setup ? carriesSetup(*trade, from) : carriesTag(*trade, from);
        if (!hit) {
            continue;
        }
        // Other holders may share this record, so the edit goes into a clone.
        auto changed = std::make_shared<Trade>(*trade);
        if (kind == LabelKind::Setup) {
            // Setup and strategy are tested separately, since either or both may hold the old
            // name.
            if (trimmed(changed->setup) == from) {
                changed->setup = to;
            }
            if (trimmed(changed->strategy) == from) {
                changed->strategy = to;
            }
        } else {
            changed->mistakeTags = replacedInList(changed->mistakeTags, from, to);
        }
        changed->updatedAt = nowIso;
        trade = std::move(changed);
        ++result.tradesChanged;
    }
    if (kind == LabelKind::Setup) {
        for (Plan& plan : journal.plans) {
            plan.allowedSetups = replacedInList(plan.allowedSetups, from, to);
        }
        if (journal.playbooks) {
            // Decided before any playbook is renamed; otherwise the first one renamed would make a
            // second one of the same old name look like a clash.
            const bool targetTaken = std::any_of(
                journal.playbooks->begin(), journal.playbooks->end(),
                [&](const Playbook& p) { return trimmed(p.name) == to && trimmed(p.name) != from; });
            for (Playbook& p : *journal.playbooks) {
                if (trimmed(p.name) != from) {
                    continue;
                }
                if (targetTaken) {
                    // The retired playbook keeps its old name; the one that already has the new
                    // name is left alone.
                    p.status = toString(PlaybookStatus::Retired);
                } else {
                    p.name = to;
                }
                p.updatedAt = nowIso;
            }
        }
    }
    result.journal = std::move(journal);
    return result;
}

bool planListsSetup(const Journal& journal, std::string_view name)
{
    name = trimmed(name);
    return std::any_of(journal.plans.begin(), journal.plans.end(), [&](const Plan& plan) {
        return std::any_of(plan.allowedSetups.begin(), plan.allowedSetups.end(),
                           [&](const std::string& s) { return trimmed(s) == name; });
    });
}

std::optional<Journal> retireSetup(Journal journal, std::string_view name, Instant now)
{
    name = trimmed(name);
    // A playbook of this name is not enough: unless a plan lists it, nothing changes and none is
    // returned.
    if (!planListsSetup(journal, name)) {
        return std::nullopt;
    }
    const std::string nowIso = toIso(now);
    for (Plan& plan : journal.plans) {
        std::erase_if(plan.allowedSetups, [&](const std::string& s) { return trimmed(s) == name; });
    }
    if (journal.playbooks) {
        for (Playbook& p : *journal.playbooks) {
            // Playbooks already retired keep their earlier updatedAt.
            if (trimmed(p.name) == name && !hasStatus(p, PlaybookStatus::Retired)) {
                p.status = toString(PlaybookStatus::Retired);
                p.updatedAt = nowIso;
            }
        }
    }
    return journal;
}

} // namespace qm
