#pragma once
// Which trades the review screens read: the active account's or every account's.

#include "model/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class ReviewScope { Active, All };

// The Trade Log's charts offer the choice only with more than one account in use (not archived);
// the Review page offers it whenever the journal holds more than one account.
bool chartsOfferScopeChoice(const Journal& journal);

// The closed trades (those with a P&L) of one account, in stored order. A trade without an
// account id belongs to the journal's first account.
std::vector<TradePtr> closedTradesOfAccount(const Journal& journal, std::string_view accountId);
// The closed trades of the scope, in stored order.
std::vector<TradePtr> scopedClosedTrades(const Journal& journal, ReviewScope scope);

// The active account's trimmed name; the first account's when the active one is missing;
// "Main Trading Account" when that name is blank.
std::string activeScopeName(const Journal& journal);
// The scope name for the active scope, "All accounts" for the other.
std::string scopeLabel(const Journal& journal, ReviewScope scope);

// The account with that id; the journal's working copy when it is the active account. Null when
// no account carries the id.
const Account* findAccount(const Journal& journal, std::string_view accountId);

} // namespace qm
