/*
 * Edits a journal's trading plans and playbooks, and converts between their lists and the text
 * boxes of a form. The editing functions take the journal by value and return the changed copy, so
 * a caller's own journal stays as it was unless it is moved in. Plans refer to playbooks by name
 * in allowedSetups, so saving, renaming, retiring or reactivating a playbook goes on to
 * updatePlanSetups, which keeps those names in step. A draft is meant to pass from draftOf through
 * checkPlaybook to savePlaybook.
 */
#include "engine/trading_plan.h"

#include "engine/text.h"
#include "model/ids.h"
#include "model/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace qm {

namespace {

// Cuts the text at each separator, trims the pieces and drops the blank ones. keep is given the
// list so far along with the new piece, which lets a caller refuse duplicates.
template <class Keep> std::vector<std::string> splitList(std::string_view text, char separator, Keep keep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The last piece sets start to one past the size, which ends the loop. Empty text makes one
    // pass with a blank piece and gives an empty list.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view piece = trimmed(text.substr(start, end - start));
        if (!piece.empty() && keep(out, piece)) {
            out.emplace_back(piece);
        }
        start = end + 1;
    }
    return out;
}

bool listed(std::span<const std::string> items, std::string_view name)
{
    return std::find(items.begin(), items.end(), name) != items.end();
}

// Blank text becomes none, so an optional field is never stored as an empty string.
std::optional<std::string> trimmedOrNone(std::string_view text)
{
    const std::string_view t = trimmed(text);
    return t.empty() ? std::nullopt : std::optional<std::string>(t);
}

// Reads a typed number: the whole trimmed text, finite.
std::optional<double> readNumber(std::string_view text)
{
    text = trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // std::from_chars does not accept a leading plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses "12abc", where reading stops after 12; the finite check refuses "inf"
    // and "nan", which from_chars reads as numbers.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The pointer leads into journal.plans and holds only until that vector changes size.
Plan* activePlanOf(Journal& journal)
{
    const auto index = activePlanIndex(journal);
    return index ? &journal.plans[*index] : nullptr;
}

constexpr std::array<SessionChoice, 5> kSessions{{
    {"ASIA", "Asia"},
    {"LONDON", "London"},
    {"NEW_YORK_AM", "NY AM"},
    {"NEW_YORK_PM", "NY PM"},
    {"AFTER_HOURS", "After Hours"},
}};

} // namespace

// ---- Text forms ------------------------------------------------------------------------------------

std::vector<std::string> commaList(std::string_view text)
{
    // Duplicates are compared by exact case: "A, b, A, a" gives A, b and a.
    return splitList(text, ',', [](const std::vector<std::string>& out, std::string_view piece) {
        return !listed(out, piece);
    });
}

std::vector<std::string> lineList(std::string_view text)
{
    // "\r\n" and a lone "\r" end a line too; the "\r" left on a line is trimmed away.
    std::string unified(text);
    // "a\r\nb" turns into a, an empty line and b, and splitList drops the empty line.
    std::replace(unified.begin(), unified.end(), '\r', '\n');
    // Repeated lines are kept, unlike in commaList.
    return splitList(unified, '\n', [](const std::vector<std::string>&, std::string_view) { return true; });
}

std::string joinList(std::span<const std::string> items, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += items[i];
    }
    return out;
}

// ---- The active plan -------------------------------------------------------------------------------

std::optional<std::size_t> activePlanIndex(const Journal& journal)
{
    if (journal.plans.empty()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < journal.plans.size(); ++i) {
        if (journal.plans[i].isActive) {
            return i;
        }
    }
    // With no plan marked the first one stands in, so a journal with plans has an active one for
    // the setters below.
    return 0;
}

std::optional<double> planNumberFromText(std::string_view text)
{
    // A cleared box means 0, while text that is not a number gives none and so leaves the plan
    // alone.
    if (trimmed(text).empty()) {
        return 0.0;
    }
    return readNumber(text);
}

// Changes one field of the active plan. Without a plan, or with an unreadable number, the journal
// comes back untouched, updatedAt included.
Journal setPlanField(Journal journal, PlanField field, std::string_view text, Instant now)
{
    Plan* plan = activePlanOf(journal);
    if (plan == nullptr) {
        return journal;
    }
    if (field == PlanField::Name) {
        // Stored as typed, neither trimmed nor checked for being empty, so a space typed between
        // two words survives each edit.
        plan->name = std::string(text);
    } else {
        const auto number = planNumberFromText(text);
        if (!number) {
            return journal;
        }
        switch (field) {
        case PlanField::MaxRiskPerTradePct:
            plan->maxRiskPerTradePct = *number;
            break;
        case PlanField::MinRiskRewardRatio:
            plan->minRiskRewardRatio = *number;
            break;
        case PlanField::MaxDailyLossPct:
            plan->maxDailyLossPct = *number;
            break;
        // Not reached, as Name took the branch above.
        case PlanField::Name:
            break;
        }
    }
    plan->updatedAt = toIso(now);
    return journal;
}

SetupAddResult addAllowedSetup(std::vector<std::string> setups, std::string_view text)
{
    SetupAddResult result;
    const std::string_view name = trimmed(text);
    if (name.empty()) {
        result.setups = std::move(setups);
        return result;
    }
    // Set for a duplicate too: typing "breakout" when "Breakout" is listed clears the box but
    // leaves added false.
    result.clearBox = true;
    const bool present = std::any_of(setups.begin(), setups.end(),
                                     [&](const std::string& s) { return equalsIgnoringCase(s, name); });
    if (!present) {
        setups.emplace_back(name);
        result.added = true;
    }
    result.setups = std::move(setups);
    return result;
}

std::vector<std::string> removeAllowedSetup(std::vector<std::string> setups, std::string_view name)
{
    // Removes exact matches only, so the name has to be passed as it is stored, with its case and
    // blanks.
    std::erase(setups, name);
    return setups;
}

Journal setAllowedSetups(Journal journal, std::vector<std::string> setups, Instant now)
{
    if (Plan* plan = activePlanOf(journal)) {
        plan->allowedSetups = std::move(setups);
        // Stamped even when the new list equals the old one, unlike in updatePlanSetups.
        plan->updatedAt = toIso(now);
    }
    return journal;
}

// ---- Playbooks -------------------------------------------------------------------------------------

std::span<const SessionChoice> playbookSessions()
{
    // The array has static storage, so the span stays valid after the call.
    return kSessions;
}

// The separators mirror the way savePlaybook reads the boxes: commaList for symbols, timeframes
// and mistakes, lineList for rules and checklist items. Changing one side means changing the
// other, or an untouched draft would save different lists.
PlaybookDraft draftOf(const Playbook& playbook)
{
    PlaybookDraft d;
    d.name = playbook.name;
    d.description = playbook.description.value_or("");
    d.allowedSymbols = joinList(playbook.allowedSymbols, ", ");
    d.minimumRR = playbook.minimumRR ? jsNumber(*playbook.minimumRR) : std::string();
    d.preferredSessions = playbook.preferredSessions;
    d.preferredTimeframes = joinList(playbook.preferredTimeframes, ", ");
    d.entryRules = joinList(playbook.entryRules, "\n");
    d.invalidationRules = joinList(playbook.invalidationRules, "\n");
    d.checklistItems = joinList(playbook.checklistItems, "\n");
    d.commonMistakes = joinList(playbook.commonMistakes, ", ");
    d.notes = playbook.notes.value_or("");
    return d;
}

// Reports the first problem in the order name, minimum, duplicate, so a caller shows one at a
// time.
PlaybookProblem checkPlaybook(const PlaybookDraft& draft, std::span<const Playbook> playbooks,
                              std::string_view editingId)
{
    const std::string_view name = trimmed(draft.name);
    if (name.empty()) {
        return PlaybookProblem::NameRequired;
    }
    // A blank minimum is allowed and means none; one that is given must be a number above 0.
    if (!trimmed(draft.minimumRR).empty()) {
        const auto rr = readNumber(draft.minimumRR);
        if (!rr || *rr <= 0) {
            return PlaybookProblem::InvalidMinimumRR;
        }
    }
    for (const Playbook& other : playbooks) {
        // Skipping the playbook being edited lets it keep its own name. Retired playbooks still
        // hold theirs, and "ORB" clashes with "orb".
        if (other.id != editingId && equalsIgnoringCase(trimmed(other.name), name)) {
            return PlaybookProblem::NameAlreadyUsed;
        }
    }
    return PlaybookProblem::None;
}

// Takes one name out of allowedSetups and puts another in, either of them optional. If some plan
// is marked active only the first such plan changes; if none is, every plan does, unlike
// activePlanIndex, which then picks the first. With removed "A" and added "C", the list " A ", "B"
// becomes "B", "C".
void updatePlanSetups(std::vector<Plan>& plans, std::optional<std::string_view> removed,
                      std::optional<std::string_view> added, Instant now)
{
    const bool anyActive = std::any_of(plans.begin(), plans.end(), [](const Plan& p) { return p.isActive; });
    const std::string nowIso = toIso(now);
    for (Plan& plan : plans) {
        if (anyActive && !plan.isActive) {
            continue;
        }
        std::vector<std::string> setups;
        setups.reserve(plan.allowedSetups.size() + 1);
        for (const std::string& entry : plan.allowedSetups) {
            const std::string_view t = trimmed(entry);
            // The list is rebuilt from trimmed entries, so stray blanks and empty names go as
            // well. Names match by exact case.
            if (!t.empty() && !(removed && t == trimmed(*removed))) {
                setups.emplace_back(t);
            }
        }
        if (added) {
            const std::string_view name = trimmed(*added);
            // A name that is already listed keeps its place; a new one goes to the end.
            if (!name.empty() && !listed(setups, name)) {
                setups.emplace_back(name);
            }
        }
        // Only a real change stamps the plan, so a save that alters nothing here keeps updatedAt.
        if (setups != plan.allowedSetups) {
            plan.allowedSetups = std::move(setups);
            plan.updatedAt = nowIso;
        }
        if (anyActive) {
            break; // only the first marked plan is the active one
        }
    }
}

// Stores a draft as a new playbook or over the one with editingId, then brings the plans in line.
// It checks nothing itself: an empty name would be stored and an unreadable minimum would become
// none, so checkPlaybook should have passed first.
PlaybookSaved savePlaybook(Journal journal, const PlaybookDraft& draft, std::string_view editingId,
                           Instant now)
{
    const std::string nowIso = toIso(now);
    Playbook values;
    values.name = std::string(trimmed(draft.name));
    values.description = trimmedOrNone(draft.description);
    values.allowedSymbols = commaList(draft.allowedSymbols);
    for (std::string& symbol : values.allowedSymbols) {
        symbol = asciiUpper(symbol);
    }
    values.preferredSessions = draft.preferredSessions;
    values.preferredTimeframes = commaList(draft.preferredTimeframes);
    values.commonMistakes = commaList(draft.commonMistakes);
    values.minimumRR = trimmed(draft.minimumRR).empty() ? std::nullopt : readNumber(draft.minimumRR);
    values.entryRules = lineList(draft.entryRules);
    values.invalidationRules = lineList(draft.invalidationRules);
    values.checklistItems = lineList(draft.checklistItems);
    values.notes = trimmedOrNone(draft.notes);
    values.updatedAt = nowIso;

    // A journal without a playbook list is treated as having an empty one; the list is edited as a
    // copy and put back at the end.
    std::vector<Playbook> playbooks = journal.playbooks.value_or(std::vector<Playbook>{});
    PlaybookSaved saved;
    std::optional<std::string> oldName;
    bool active = true;
    // An empty editingId means a new playbook and must not match a record whose id is empty. An id
    // that is not found also ends in a new playbook.
    auto existing = std::find_if(playbooks.begin(), playbooks.end(),
                                 [&](const Playbook& p) { return !editingId.empty() && p.id == editingId; });
    if (existing != playbooks.end()) {
        // The old name has to be copied before the record is overwritten below. A change of case
        // alone counts as a rename, because plans match names exactly.
        if (trimmed(existing->name) != values.name) {
            oldName = std::string(trimmed(existing->name));
        }
        // The draft does not supply these values, so they are carried over from the stored record;
        // without this an edit would blank them.
        values.id = existing->id;
        values.status = existing->status;
        values.createdAt = existing->createdAt;
        values.kept = std::move(existing->kept);
        // Editing a retired playbook must not bring its name back into the plans.
        active = hasStatus(values, PlaybookStatus::Active);
        *existing = std::move(values);
    } else {
        values.id = newId("pb");
        values.status = toString(PlaybookStatus::Active);
        values.createdAt = nowIso;
        playbooks.push_back(std::move(values));
        // push_back may have moved the elements, so the iterator is taken afresh before its name
        // is read below.
        existing = playbooks.end() - 1;
        saved.created = true;
    }
    if (active) {
        // Runs without a rename too, so saving an active playbook puts its name back into a plan
        // that had dropped it.
        updatePlanSetups(journal.plans, oldName, std::string_view(existing->name), now);
    }
    journal.playbooks = std::move(playbooks);
    saved.journal = std::move(journal);
    return saved;
}

// Retiring takes the playbook's name out of the plans, and reactivating adds it at the end of
// their lists. The playbook itself stays in the journal, and an unknown id changes nothing.
Journal setPlaybookRetired(Journal journal, std::string_view id, bool retired, Instant now)
{
    if (!journal.playbooks) {
        return journal;
    }
    for (Playbook& p : *journal.playbooks) {
        if (p.id != id) {
            continue;
        }
        p.status = toString(retired ? PlaybookStatus::Retired : PlaybookStatus::Active);
        p.updatedAt = toIso(now);
        const std::string name(trimmed(p.name));
        if (retired) {
            updatePlanSetups(journal.plans, std::string_view(name), std::nullopt, now);
        } else {
            updatePlanSetups(journal.plans, std::nullopt, std::string_view(name), now);
        }
        break;
    }
    return journal;
}

// Counts the trades of each playbook, with counts[i] belonging to playbooks[i]. The names go into
// a map first, so the trades are walked once instead of once for each playbook.
std::vector<std::size_t> playbookTradeCounts(std::span<const TradePtr> trades,
                                             std::span<const Playbook> playbooks)
{
    std::vector<std::size_t> counts(playbooks.size(), 0);
    // The keys are views into the playbooks' names, which outlive the map. Each key holds a list
    // because playbooks with the same trimmed name each get the full count.
    std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < playbooks.size(); ++i) {
        byName[trimmed(playbooks[i].name)].push_back(i);
    }
    for (const TradePtr& trade : trades) {
        // The strategy steps in only when the setup is truly empty; a setup made of blanks trims
        // to nothing and the trade is not counted.
        const std::string_view setup = trimmed(trade->setup.empty() ? trade->strategy : trade->setup);
        if (setup.empty()) {
            continue;
        }
        if (const auto found = byName.find(setup); found != byName.end()) {
            for (std::size_t i : found->second) {
                ++counts[i];
            }
        }
    }
    return counts;
}

// Gives positions in playbooks rather than copies, so a caller can use the same index on the
// counts from playbookTradeCounts.
std::vector<std::size_t> playbookListOrder(std::span<const Playbook> playbooks, bool showRetired,
                                           const NameLess& less)
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < playbooks.size(); ++i) {
        if (showRetired || !hasStatus(playbooks[i], PlaybookStatus::Retired)) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool retiredA = hasStatus(playbooks[a], PlaybookStatus::Retired);
        const bool retiredB = hasStatus(playbooks[b], PlaybookStatus::Retired);
        if (retiredA != retiredB) {
            // Puts a before b when only b is retired, so retired playbooks come last whatever
            // their names.
            return retiredB;
        }
        // Without a less function names compare byte by byte, which puts capitals before small
        // letters. Equal names keep their stored order because the sort is stable.
        return less ? less(playbooks[a].name, playbooks[b].name) : playbooks[a].name < playbooks[b].name;
    });
    return order;
}

std::size_t retiredPlaybookCount(std::span<const Playbook> playbooks)
{
    return static_cast<std::size_t>(
        std::count_if(playbooks.begin(), playbooks.end(), [](const Playbook& p) { return hasStatus(p, PlaybookStatus::Retired); }));
}

std::string tradeCountText(std::size_t trades)
{
    return std::to_string(trades) + (trades == 1 ? " trade" : " trades");
}

// Leaves out the parts that are not set: 3 trades, a minimum of 2, one entry rule and five
// checklist items read "3 trades · min 2R:R · 1 rule · 5 checklist".
std::string playbookSummary(const Playbook& playbook, std::size_t trades)
{
    std::string out = tradeCountText(trades);
    if (playbook.minimumRR) {
        out += " · min " + jsNumber(*playbook.minimumRR) + "R:R";
    }
    if (!playbook.entryRules.empty()) {
        const std::size_t k = playbook.entryRules.size();
        out += " · " + std::to_string(k) + (k == 1 ? " rule" : " rules");
    }
    if (!playbook.checklistItems.empty()) {
        out += " · " + std::to_string(playbook.checklistItems.size()) + " checklist";
    }
    return out;
}

} // namespace qm
