#pragma once
// Operations on the journal document: fresh values, validation, normalisation and the
// active-account sync every commit applies.

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

Journal freshJournal(Instant now);
Account defaultAccount(); // without id, archived and createdAt
Plan defaultPlan(Instant now);
Settings defaultSettings();

struct NormaliseResult {
    Journal journal;
    // The journal as it was before an old single-account layout was migrated, when it held
    // trades or a completed setup: the application root writes it to a "-premigration" backup.
    std::optional<Journal> preMigration;
};

// Normalises a journal in the fixed order: settings, trades, accounts, playbooks.
NormaliseResult normaliseJournal(Journal journal, Instant now);

// Copies the working `account` back over its entry in `accounts`; runs the full account step of
// normalisation when there is no list or no active id.
Journal syncActiveAccount(Journal journal, Instant now);

std::vector<TradePtr> tradesOfAccount(const Journal& journal, std::string_view accountId);
std::string activeAccountId(const Journal& journal);
std::string accountDisplayName(const Journal& journal, std::string_view accountId);
const Plan* activePlan(const Journal& journal); // null only for a journal without plans

} // namespace qm
