/*
 * Groups a journal's trades by owning account, builds the account list's rows from those groups,
 * and edits a journal to archive or add accounts. The lists come from one walk in
 * accountTradeLists and can then be carried from one journal to the next by
 * updateAccountTradeLists; accountRows takes its counts from them. The edits take the journal by
 * value, sync the active account first and return the changed journal. They do not call the
 * refusal checks themselves, so those must be asked beforehand. The balance and editor helpers
 * work on the values passed in and keep no state.
 */
#include "engine/account_book.h"

#include "engine/account_passes.h"
#include "engine/account_status.h"
#include "engine/shared_ends.h"
#include "engine/text.h"
#include "engine/time_order.h"
#include "engine/trade_input.h"
#include "model/ids.h"
#include "model/journal_ops.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace qm {

namespace {

// An account without a stored flag counts as not archived.
bool isArchived(const Account& a)
{
    return a.archived.value_or(false);
}

// The text comes back trimmed rather than as stored; blanks alone give the fallback.
std::string blankOr(std::string_view text, std::string_view fallback)
{
    const std::string_view t = trimmed(text);
    return std::string(t.empty() ? fallback : t);
}

} // namespace

const std::vector<TradePtr>& AccountTradeLists::of(std::string_view accountId) const
{
    // The result is a reference, so the empty list has to outlive the call; a plain local would
    // dangle.
    static const std::vector<TradePtr> none;
    const auto it = byAccount.find(accountId);
    return it == byAccount.end() ? none : it->second;
}

AccountTradeLists accountTradeLists(const Journal& journal)
{
    const std::string_view firstId = firstAccountId(journal);
    // Owners are looked up by a view of the trade's own text; the few lists get their keys after.
    std::unordered_map<std::string_view, std::vector<TradePtr>> lists;
    forEachTrade<kOwnerField>(journal.trades,
                              [&](const TradePtr& t) { lists[tradeOwner(*t, firstId)].push_back(t); });
    AccountTradeLists out;
    for (auto& [owner, trades] : lists) {
        // The hash map yields the owners in no particular order; the std::map sorts them by id,
        // while each list keeps the order of the walk.
        out.byAccount.emplace(std::string(owner), std::move(trades));
    }
    return out;
}

// Relies on `lists` matching `before`, because the records to keep are counted by comparing
// addresses in the old trades with those in each list. Lists that had drifted from `before` would
// be cut in the wrong place.
std::vector<std::string> updateAccountTradeLists(AccountTradeLists& lists, const Journal& before, const Journal& after)
{
    const std::string_view firstId = firstAccountId(after);
    const std::vector<TradePtr>& old = before.trades;
    const std::vector<TradePtr>& now = after.trades;
    const std::size_t nb = old.size();
    const std::size_t na = now.size();
    const SharedEnds ends = sharedEnds(old, now);
    const std::size_t head = ends.head;
    const std::size_t tail = ends.tail;
    // The ids returned include accounts that had trades before and have none now, so the caller
    // learns of those too. The old keys must therefore be read before `lists` is overwritten.
    const auto afresh = [&] {
        AccountTradeLists fresh = accountTradeLists(after);
        std::vector<std::string> owners;
        for (const auto& [id, trades] : fresh.byAccount) {
            owners.push_back(id);
        }
        for (const auto& [id, trades] : lists.byAccount) {
            if (!fresh.byAccount.contains(id)) {
                owners.push_back(id);
            }
        }
        lists = std::move(fresh);
        return owners;
    };
    // Trades without an account belong to the first one, so a new first account can change owners
    // although no record changed. Otherwise the records gone plus those come are weighed against
    // an eighth of the new journal plus 64: with 800 trades the limit is 164, so replacing 82 (82
    // gone, 82 come) is still patched, and replacing 83 rebuilds.
    if (firstAccountId(before) != firstId || (nb - head - tail) + (na - head - tail) > na / 8 + 64) {
        return afresh();
    }
    // The owners of the records that went and came: only their lists change. Each list is its
    // records in the head, then its records among those that came, then its records in the tail.
    std::vector<std::string> touched;
    // Keeps each owner once, in the order first met; a second entry would make the loop below
    // splice the same list twice.
    const auto touch = [&](std::string_view owner) {
        if (std::find(touched.begin(), touched.end(), owner) == touched.end()) {
            touched.emplace_back(owner);
        }
    };
    for (std::size_t i = head; i < nb - tail; ++i) {
        if (old[i]) {
            touch(tradeOwner(*old[i], firstId));
        }
    }
    for (std::size_t i = head; i < na - tail; ++i) {
        if (now[i]) {
            touch(tradeOwner(*now[i], firstId));
        }
    }
    for (const std::string& owner : touched) {
        // An owner without a list so far works on the local empty vector, which enters the map
        // only if it ends up with trades.
        auto found = lists.byAccount.find(owner);
        std::vector<TradePtr> empty;
        std::vector<TradePtr>& list = found == lists.byAccount.end() ? empty : found->second;
        // Its records in the head are a prefix of its list, those in the tail a suffix: found by
        // address, reading no record.
        std::size_t prefix = 0;
        // The list holds the owner's records in the same order as the old journal, so one forward
        // walk can match them. With a head of a1, b1, a2 and a list of a1, a2, a3, the prefix is
        // 2.
        for (std::size_t i = 0; i < head && prefix < list.size(); ++i) {
            prefix += old[i] == list[prefix] ? 1 : 0;
        }
        std::size_t suffix = 0;
        // The bound leaves out the records already counted in the prefix, so none is counted from
        // both ends and the index stays inside the list.
        for (std::size_t i = 0; i < tail && suffix < list.size() - prefix; ++i) {
            suffix += old[nb - 1 - i] == list[list.size() - 1 - suffix] ? 1 : 0;
        }
        std::vector<TradePtr> came;
        for (std::size_t i = head; i < na - tail; ++i) {
            if (now[i] && tradeOwner(*now[i], firstId) == owner) {
                came.push_back(now[i]);
            }
        }
        // What lies between prefix and suffix is replaced by the records that came: a1, a2, a3
        // with a prefix and suffix of 1 and a new x becomes a1, x, a3. The erase invalidates
        // `from`, so the insertion point is computed again from begin().
        const auto from = list.begin() + static_cast<std::ptrdiff_t>(prefix);
        list.erase(from, list.end() - static_cast<std::ptrdiff_t>(suffix));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(prefix), came.begin(), came.end());
        if (found == lists.byAccount.end()) {
            if (!list.empty()) {
                lists.byAccount.emplace(owner, std::move(list));
            }
        } else if (list.empty()) {
            // An account left without trades loses its entry, as a fresh build would have none for
            // it. `list` refers into this entry, so it must not be used after the erase.
            lists.byAccount.erase(found);
        }
    }
    return touched;
}

std::vector<AccountRow> accountRows(const Journal& journal, bool withArchived)
{
    return accountRows(journal, withArchived, accountTradeLists(journal));
}

// The id is taken from the list entry, while name, type, broker and archived flag come from the
// working copy when the entry is the active account. The lists must belong to this same journal,
// or the counts will not match it.
std::vector<AccountRow> accountRows(const Journal& journal, bool withArchived, const AccountTradeLists& lists)
{
    const std::string active = activeAccountId(journal);
    std::vector<AccountRow> rows;
    for (const Account& listed : journal.accounts) {
        // The working copy holds the active account's latest values.
        const Account& a = (listed.id && *listed.id == active) ? journal.account : listed;
        // Tested on `a`, so for the active account the working copy's flag decides.
        if (isArchived(a) && !withArchived) {
            continue;
        }
        AccountRow row;
        row.id = listed.id.value_or("");
        row.name = blankOr(a.name, "Unnamed account");
        row.tradeCount = static_cast<int>(lists.of(row.id).size());
        row.detail = std::string(displayName(a.accountType));
        if (a.broker && !trimmed(*a.broker).empty()) {
            row.detail += " · " + *a.broker;
        }
        row.detail += " · " + std::to_string(row.tradeCount) + (row.tradeCount == 1 ? " trade" : " trades");
        row.active = row.id == active;
        row.archived = isArchived(a);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads the list entries alone; withAccountArchived sets the flag there as well as in the working
// copy.
int archivedAccountCount(const Journal& journal)
{
    return static_cast<int>(std::count_if(journal.accounts.begin(), journal.accounts.end(), isArchived));
}

// The active account is refused first, so a sole account that is active gets ActiveAccount, not
// LastUnarchived. The second check counts the unarchived accounts with another id; an account
// without an id is compared as an empty one.
std::optional<ArchiveRefusal> archiveRefusal(const Journal& journal, std::string_view accountId)
{
    if (accountId == activeAccountId(journal)) {
        return ArchiveRefusal::ActiveAccount;
    }
    const auto others =
        std::count_if(journal.accounts.begin(), journal.accounts.end(),
                      [&](const Account& a) { return !isArchived(a) && a.id.value_or("") != accountId; });
    if (others == 0) {
        return ArchiveRefusal::LastUnarchived;
    }
    return std::nullopt;
}

Journal withAccountArchived(Journal journal, std::string_view accountId, bool archived, Instant now)
{
    // Synced before the flag is set, so the flag is written to the entries and working copy that
    // the sync returns. An id that matches neither leaves the flags as they are.
    journal = syncActiveAccount(std::move(journal), now);
    for (Account& a : journal.accounts) {
        if (a.id && *a.id == accountId) {
            a.archived = archived;
        }
    }
    if (journal.account.id && *journal.account.id == accountId) {
        journal.account.archived = archived;
    }
    return journal;
}

std::optional<NewAccountRefusal> newAccountRefusal(const NewAccountValues& values)
{
    if (trimmed(values.name).empty()) {
        return NewAccountRefusal::NameRequired;
    }
    // The finite test is needed because NaN <= 0 is false: blank text read as NaN would otherwise
    // pass as a balance.
    if (!std::isfinite(values.startingBalance) || values.startingBalance <= 0) {
        return NewAccountRefusal::BalanceRequired;
    }
    return std::nullopt;
}

Journal withNewAccount(Journal journal, const NewAccountValues& values,
                       const std::optional<std::string>& replacedChallengeId, Instant now)
{
    // Must run while journal.account is still the previous working copy, which the end of this
    // function replaces.
    journal = syncActiveAccount(std::move(journal), now);
    Account account = defaultAccount();
    account.name = std::string(trimmed(values.name));
    account.accountType = values.accountType;
    if (const std::string_view broker = trimmed(values.broker); !broker.empty()) {
        account.broker = std::string(broker);
    }
    account.startingBalance = values.startingBalance;
    // " eur " becomes "EUR". The lambda takes unsigned char because std::toupper is undefined for
    // negative char values.
    std::string currency(trimmed(values.currency));
    std::transform(currency.begin(), currency.end(), currency.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    account.currency = currency.empty() ? std::string("USD") : currency;
    account.setupComplete = true;
    if (isPropAccount(account.accountType)) {
        account.challengeStartedAt = toIso(now);
    }
    account.id = newId("acct");
    account.archived = false;
    account.createdAt = toIso(now);

    if (replacedChallengeId) {
        // Changing the list entry is enough here, since the new account takes over the working
        // copy below.
        for (Account& a : journal.accounts) {
            if (a.id && *a.id == *replacedChallengeId) {
                a.archived = true;
            }
        }
    }
    // The list gets a copy and the id is read before the account is moved into the working copy;
    // moving it earlier would leave both with a moved-from value.
    journal.accounts.push_back(account);
    journal.activeAccountId = *account.id;
    journal.account = std::move(account);
    return journal;
}

// Removing the old suffix first keeps repeated resets from piling up: "Eval 50K (Reset 2)" gives
// "Eval 50K (reset)". The word must end after "reset", so "Eval (resetting)" is kept and becomes
// "Eval (resetting) (reset)".
std::string resetChallengeName(std::string_view name)
{
    std::string_view base = trimmed(name);
    if (!base.empty() && base.back() == ')') {
        const auto open = base.rfind('(');
        if (open != std::string_view::npos) {
            std::string word(base.substr(open + 1, 5));
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The offset is capped at the end of the name, because substr throws beyond it: for
            // "(x)" it is 1 + 2 = 3, which gives an empty view.
            const std::string_view after =
                base.substr(open + 1 + std::min<std::size_t>(5, base.size() - open - 1));
            const bool wholeWord = after.empty() || !std::isalnum(static_cast<unsigned char>(after.front()));
            if (word == "reset" && wholeWord) {
                base = base.substr(0, open);
                while (!base.empty() && std::isspace(static_cast<unsigned char>(base.back()))) {
                    base.remove_suffix(1);
                }
            }
        }
    }
    return std::string(base) + " (reset)";
}

std::string switchedAccountToast(std::string_view name)
{
    return "Switched to " + blankOr(name, "account") + ".";
}

double closedPnlSum(std::span<const TradePtr> trades)
{
    double closed = 0;
    forEachTrade<kFigureFields>(trades, [&](const TradePtr& t) {
        // A trade without a P&L adds nothing, so no closed trades give 0.
        if (t->pnl) {
            closed += *t->pnl;
        }
    });
    return closed;
}

double accountCurrentBalance(const Account& account, double closedPnl, double pendingAdjustment)
{
    // A pending amount that is NaN or infinite counts as 0, so it cannot spoil the balance: 50,000
    // - 200 + NaN + 350 gives 50,150.
    const double pending = std::isfinite(pendingAdjustment) ? pendingAdjustment : 0;
    return account.startingBalance + account.equityAdjustment + pending + closedPnl;
}

double accountCurrentBalance(const Account& account, std::span<const TradePtr> trades,
                             double pendingAdjustment)
{
    return accountCurrentBalance(account, closedPnlSum(trades), pendingAdjustment);
}

Account normalisedForSave(Account account)
{
    // A limit of 1,500 stored as a percentage is saved with the dollar unit; the amount itself
    // stays as it is.
    account.maxDailyLossUnit = displayedDailyLossUnit(account.maxDailyLoss, account.maxDailyLossUnit);
    return account;
}

std::optional<double> editorNumber(std::string_view text)
{
    // NaN and infinity both become nothing, so a caller that gets a value has a finite one.
    const double v = looseNumber(Loose(std::string(text)));
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

} // namespace qm
