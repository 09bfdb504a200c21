/*
 * Feeds three passes from one walk over the journal, keeping only the trades owned by the account
 * asked for. The passes are built before the walk and finished after it.
 */
#include "engine/account_snapshot.h"

#include "engine/account_passes.h"
#include "engine/time_order.h"

namespace qm {

AccountSnapshot snapshotAccount(const Journal& journal, std::string_view accountId, Instant now,
                                std::optional<std::string_view> session)
{
    AccountStatusPass status(accountRecord(journal, accountId), journal.settings, now);
    BehaviorGuardPass guard(journal, accountId, now, session);
    // The whole journal's trade count is an upper bound for one account's.
    TradeSetStatsPass stats(ProfitFactorForm::Capped, journal.trades.size());
    const bool guardReadsTrades = guard.needsTrades();
    const std::string_view firstId = firstAccountId(journal);
    forEachTrade<kOwnerField | kTimeFields | kFigureFields>(journal.trades, [&](const TradePtr& p) {
        const Trade& t = *p;
        if (tradeOwner(t, firstId) != accountId) {
            return;
        }
        // Without a P&L the time is not needed, so the sentinel saves reading it.
        const auto resultMs = t.pnl ? resultMillis(t) : kUnreadableMillis;
        status.add(t, resultMs);
        if (guardReadsTrades) {
            guard.add(t, resultMs);
        }
        stats.add(p);
    });
    return {status.finish(), guard.finish(), stats.finish()};
}

} // namespace qm
