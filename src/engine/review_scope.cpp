/*
 * Selects closed trades by account or across the whole journal, and finds the label and account
 * record for a scope. The active scope is resolved through activeAccountId and then takes the same
 * path as a named account. No state is kept between calls, so results follow the journal passed
 * in.
 */
#include "engine/review_scope.h"

#include "model/journal_ops.h"

namespace qm {

bool chartsOfferScopeChoice(const Journal& journal)
{
    int open = 0;
    for (const auto& a : journal.accounts) {
        // A missing archived flag counts as in use: three accounts with one archived give 2, so
        // the choice is offered.
        open += a.archived.value_or(false) ? 0 : 1;
    }
    return open > 1;
}

std::vector<TradePtr> closedTradesOfAccount(const Journal& journal, std::string_view accountId)
{
    const std::string_view firstId = journal.accounts.empty()
                                         ? std::string_view()
                                         : std::string_view(journal.accounts.front().id.value_or(""));
    std::vector<TradePtr> closed;
    for (const auto& t : journal.trades) {
        // Tests only that a P&L is present, so a trade closed at 0 stays in.
        if (!t || !t->pnl) {
            continue;
        }
        const std::string_view owner = t->accountId ? std::string_view(*t->accountId) : firstId;
        if (owner == accountId) {
            closed.push_back(t);
        }
    }
    return closed;
}

std::vector<TradePtr> scopedClosedTrades(const Journal& journal, ReviewScope scope)
{
    if (scope == ReviewScope::Active) {
        return closedTradesOfAccount(journal, activeAccountId(journal));
    }
    std::vector<TradePtr> closed;
    // No ids are compared, so trades whose id matches no account are included too.
    for (const auto& t : journal.trades) {
        if (t && t->pnl) {
            closed.push_back(t);
        }
    }
    return closed;
}

std::string activeScopeName(const Journal& journal)
{
    return accountDisplayName(journal, activeAccountId(journal));
}

std::string scopeLabel(const Journal& journal, ReviewScope scope)
{
    return scope == ReviewScope::All ? std::string("All accounts") : activeScopeName(journal);
}

const Account* findAccount(const Journal& journal, std::string_view accountId)
{
    // Both tests must hold; otherwise the list decides, where the first match wins. The pointer
    // refers into the journal and must not outlive it.
    if (journal.account.id && *journal.account.id == accountId && accountId == activeAccountId(journal)) {
        return &journal.account;
    }
    for (const auto& a : journal.accounts) {
        if (a.id && *a.id == accountId) {
            return &a;
        }
    }
    return nullptr;
}

} // namespace qm
