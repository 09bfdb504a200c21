#pragma once
// Editing the trader's rules: the active plan's fields and allowed setups (the Trading Plan page),
// and the playbooks (Strategy Playbooks and the playbook editor). Every operation takes the journal
// by value and returns the next one for the root's commit; nothing here asks or shows anything.

#include "model/records.h"
#include "model/time.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// ---- Text forms of the playbook editor -----------------------------------------------------------

// Split at commas, pieces trimmed, empty pieces dropped, repeats dropped (first kept, exact).
std::vector<std::string> commaList(std::string_view text);
// Split at line breaks, lines trimmed, empty lines dropped; repeats kept.
std::vector<std::string> lineList(std::string_view text);
// The list shown in a box: items joined by `separator` (", " or "\n").
std::string joinList(std::span<const std::string> items, std::string_view separator);

// ---- The active plan -----------------------------------------------------------------------------

// The index of the plan with `isActive`, else 0; none for a journal without plans.
std::optional<std::size_t> activePlanIndex(const Journal& journal);

enum class PlanField { Name, MaxRiskPerTradePct, MinRiskRewardRatio, MaxDailyLossPct };

// A number box's text as the stored number: an emptied box is 0; none while the text is not (yet)
// a finite number ("-", "1e", "abc"), so that nothing is stored for it.
std::optional<double> planNumberFromText(std::string_view text);

// The active plan with one field set from the box's text (the name as typed, numbers as above) and
// `updatedAt` now; the journal unchanged when there is no plan or the number cannot be read.
Journal setPlanField(Journal journal, PlanField field, std::string_view text, Instant now);

struct SetupAddResult {
    std::vector<std::string> setups;
    bool added = false;
    bool clearBox = false; // the box is emptied whenever it held a name, added or not
};
// Adds the trimmed text at the end unless it is blank or already listed in any letter case.
SetupAddResult addAllowedSetup(std::vector<std::string> setups, std::string_view text);
std::vector<std::string> removeAllowedSetup(std::vector<std::string> setups, std::string_view name);

// The active plan with its allowed setups replaced and `updatedAt` now (unchanged without a plan).
Journal setAllowedSetups(Journal journal, std::vector<std::string> setups, Instant now);

// ---- Playbooks -----------------------------------------------------------------------------------

// The session codes a playbook may prefer, in the editor's order, with their labels there.
struct SessionChoice {
    std::string_view code;
    std::string_view label;
};
std::span<const SessionChoice> playbookSessions();

// The editor's boxes as typed.
struct PlaybookDraft {
    std::string name;
    std::string description;
    std::string allowedSymbols;      // comma list
    std::string minimumRR;
    std::vector<std::string> preferredSessions; // codes in the order toggled on
    std::string preferredTimeframes; // comma list
    std::string entryRules;          // line lists
    std::string invalidationRules;
    std::string checklistItems;
    std::string commonMistakes;      // comma list
    std::string notes;
};
// The boxes filled from a stored playbook.
PlaybookDraft draftOf(const Playbook& playbook);

enum class PlaybookProblem { None, NameRequired, InvalidMinimumRR, NameAlreadyUsed };
// Checks in the editor's order; `editingId` is empty for a new playbook.
PlaybookProblem checkPlaybook(const PlaybookDraft& draft, std::span<const Playbook> playbooks,
                              std::string_view editingId);

struct PlaybookSaved {
    Journal journal;
    bool created = false;
};
// Stores a draft that passed checkPlaybook: an existing playbook (by id) takes the values and
// keeps its id, status and createdAt; otherwise a new active one is appended. An active playbook
// then updates the plans' allowed setups (its old name out when renamed, its name in at the end).
PlaybookSaved savePlaybook(Journal journal, const PlaybookDraft& draft, std::string_view editingId,
                           Instant now);

// Flips a playbook to retired (its name leaves the plan's setups) or back to active (its name
// comes back at the end). The journal unchanged for an unknown id.
Journal setPlaybookRetired(Journal journal, std::string_view id, bool retired, Instant now);

// The plans a playbook's name change touches: the active plan, or every plan when none is marked
// active. Entries are trimmed and blanks dropped; `removed` leaves (trimmed comparison), then
// `added` is appended unless present.
void updatePlanSetups(std::vector<Plan>& plans, std::optional<std::string_view> removed,
                      std::optional<std::string_view> added, Instant now);

// Trades (all accounts) counted for a playbook: setup, or strategy when the setup is empty,
// trimmed, equal to the trimmed playbook name (letter case matters). One count per playbook.
std::vector<std::size_t> playbookTradeCounts(std::span<const TradePtr> trades,
                                             std::span<const Playbook> playbooks);

using NameLess = std::function<bool(const std::string&, const std::string&)>;
// The indices of the playbooks to list: active ones, and retired ones too when shown; active
// before retired, by name within each (`less` is the trader's locale order; bytes when empty).
std::vector<std::size_t> playbookListOrder(std::span<const Playbook> playbooks, bool showRetired,
                                           const NameLess& less = {});
std::size_t retiredPlaybookCount(std::span<const Playbook> playbooks);

// "3 trades · min 2R:R · 2 rules · 4 checklist"
std::string playbookSummary(const Playbook& playbook, std::size_t trades);
// "1 trade", "3 trades"
std::string tradeCountText(std::size_t trades);

} // namespace qm
