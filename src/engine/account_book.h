#pragma once
// The journal's accounts side by side: the rows of the account list, the rules for archiving, a
// new account (and the replacement of a prop challenge), and the balance the account editor shows.

#include "model/records.h"
#include "model/time.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct AccountRow {
    std::string id;
    std::string name;   // "Unnamed account" when blank
    std::string detail; // "Prop Challenge · Tradovate · 3 trades"
    int tradeCount = 0; // every trade of the account, open ones included
    bool active = false;
    bool archived = false;
};

// The journal's trades by owning account (a trade without an account belongs to the first), each
// account's in list order: one walk that serves the rows' counts and the active account's trades.
struct AccountTradeLists {
    std::map<std::string, std::vector<TradePtr>, std::less<>> byAccount;
    // The account's trades, as tradesOfAccount gives them; empty for an account without any.
    const std::vector<TradePtr>& of(std::string_view accountId) const;
};
AccountTradeLists accountTradeLists(const Journal& journal);
// Makes `lists`, the lists of `before`, the lists of `after`: exactly accountTradeLists(after).
// Only the lists of the accounts whose records the change removed or added are touched, found by
// the records' addresses, so a commit that replaced one trade reads that trade alone; the ids of
// those accounts are returned (every account's, when a change of most records or of the first
// account made the lists afresh).
std::vector<std::string> updateAccountTradeLists(AccountTradeLists& lists, const Journal& before,
                                                 const Journal& after);

// One row per account of the list, in list order; archived accounts only when `withArchived`.
std::vector<AccountRow> accountRows(const Journal& journal, bool withArchived);
// The same from the journal's trades already listed by account.
std::vector<AccountRow> accountRows(const Journal& journal, bool withArchived,
                                    const AccountTradeLists& lists);
int archivedAccountCount(const Journal& journal);

enum class ArchiveRefusal {
    ActiveAccount,  // "Switch accounts first"
    LastUnarchived, // "Create another account first"
};
// Why the account may not be archived now; nothing when it may. Unarchiving is always allowed.
std::optional<ArchiveRefusal> archiveRefusal(const Journal& journal, std::string_view accountId);

// The journal with the account's archived flag set (the working copy too when it is that one).
Journal withAccountArchived(Journal journal, std::string_view accountId, bool archived, Instant now);

struct NewAccountValues {
    std::string name;
    AccountType accountType = AccountType::Personal;
    double startingBalance = 0; // NaN for blank or unreadable text
    std::string broker;
    std::string currency; // free text: trimmed and upper-cased, "USD" when empty
};

enum class NewAccountRefusal {
    NameRequired,    // "Name required"
    BalanceRequired, // "Starting balance required"
};
std::optional<NewAccountRefusal> newAccountRefusal(const NewAccountValues& values);

// The journal with a new, set-up account appended and made active; the challenge start is now for
// prop accounts. `replacedChallengeId`, when given, is archived in the same change. The values must
// have passed newAccountRefusal.
Journal withNewAccount(Journal journal, const NewAccountValues& values,
                       const std::optional<std::string>& replacedChallengeId, Instant now);

// The name offered for the account that replaces a prop challenge: the name less a trailing
// parenthesised part that begins with "reset" (any case) and the blanks before it, then " (reset)".
std::string resetChallengeName(std::string_view name);

// The toast after switching: "Switched to {name}." ("account" when the name is blank).
std::string switchedAccountToast(std::string_view name);

// Starting balance + equity adjustment + a pending adjustment + the P&L of the closed trades.
double accountCurrentBalance(const Account& account, std::span<const TradePtr> trades,
                             double pendingAdjustment);
// The sum of the closed trades' P&L, in list order; and the balance from that sum.
double closedPnlSum(std::span<const TradePtr> trades);
double accountCurrentBalance(const Account& account, double closedPnl, double pendingAdjustment);

// The account as the editor writes it back after any change: the daily loss unit normalised.
Account normalisedForSave(Account account);

// Text typed in a number field of the editor: a number, or nothing for blank or unreadable text.
std::optional<double> editorNumber(std::string_view text);

} // namespace qm
