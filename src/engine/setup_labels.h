#pragma once
// The Setup & Tag Manager's work over the whole journal: the names in use with their trade counts,
// and rename, merge and retire of setup names and mistake tags. Only labels change: trade ids,
// times, prices, P&L and rule checks never do. Changed trades are new records; every other trade
// stays the same shared record, so a commit writes only what changed.

#include "model/records.h"
#include "model/time.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class LabelKind { Setup, MistakeTag };

struct LabelCount {
    std::string name;
    std::size_t trades = 0;
    bool operator==(const LabelCount&) const = default;
};

// The manager's list. Setups: each trade's setup, or strategy when the setup is empty, trimmed,
// blanks skipped, then every plan's allowed setups not yet met with 0. Mistake tags: every tag of
// every trade, trimmed. Highest count first; equal counts in the order first met.
std::vector<LabelCount> labelCounts(const Journal& journal, LabelKind kind);

// The trades a rename or merge of `name` changes: for setups, those whose trimmed setup or trimmed
// strategy equals it; for tags, those carrying it.
std::size_t labelTradeCount(const Journal& journal, LabelKind kind, std::string_view name);

enum class RelabelCheck { Ok, NameRequired, Unchanged };
// The new name (trimmed) checked against the old one before anything is asked.
RelabelCheck checkRelabel(std::string_view oldName, std::string_view newName);

struct RelabelResult {
    Journal journal;
    std::size_t tradesChanged = 0;
};
// Renames (or merges, which is the same change onto a name already in use) `oldName` into the
// trimmed `newName`. Setups: trade setups and strategies, every plan's allowed setups (trimmed,
// blanks and repeats dropped), and the playbooks of the old name, which take the new name or are
// retired when another playbook already has it. Tags: each carrying trade's tags trimmed, the old
// replaced, blanks and repeats dropped. Changed trades and playbooks get `updatedAt` now.
RelabelResult relabel(Journal journal, LabelKind kind, std::string_view oldName, std::string_view newName,
                      Instant now);

// True when some plan lists the setup (trimmed comparison).
bool planListsSetup(const Journal& journal, std::string_view name);
// Takes the setup out of every plan's allowed setups and retires its playbooks; none (nothing to
// retire) when no plan lists it.
std::optional<Journal> retireSetup(Journal journal, std::string_view name, Instant now);

} // namespace qm
