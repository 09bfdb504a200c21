/*
 * Answers account questions by walking the index's compact rows in order and handing the ones in
 * scope to a pass object or an output list. A RowScope does the selecting and is tested row by
 * row, so a caller picks one with allRows or accountRows first and gives it to the functions that
 * take a scope. The behaviour guard builds its own scope from the account id. The index is only
 * read here.
 */
#include "engine/index_figures.h"

#include "engine/account_passes.h"
#include "engine/time_order.h"

#include <algorithm>

namespace qm {

RowScope allRows()
{
    return RowScope{};
}

RowScope accountRows(const TradeIndex& index, std::string_view accountId)
{
    // An account name without an id leaves the optional empty, and with all set to false
    // holdsAccount then refuses each row, so an unknown account never widens to the whole journal.
    return RowScope{false, index.names.find(accountId)};
}

AccountStatus indexedAccountStatus(const TradeIndex& index, RowScope scope, const Account& account,
                                   const Settings& settings, Instant now, double* fees,
                                   AccountStatus* everyRow)
{
    AccountStatusPass pass(account, settings, now);
    // Filled only when the caller wants everyRow. It then sees each row, while pass sees just
    // those in scope, and rows out of scope can no longer be skipped.
    std::optional<AccountStatusPass> every;
    if (everyRow) {
        every.emplace(account, settings, now);
    }
    double feeSum = 0;
    for (const TradeRow& row : index.rows) {
        const bool inScope = scope.holds(row);
        if (!inScope && !every) {
            continue;
        }
        const bool hasPnl = (row.flags & kTradeHasPnl) != 0;
        // Null stands for a missing P&L, which keeps it apart from a real result of 0.
        const double* pnl = hasPnl ? &row.pnl : nullptr;
        const bool hasCloseTime = (row.flags & kTradeHasCloseTime) != 0;
        const std::int64_t resultMs = hasPnl ? row.resultMs : kUnreadableMillis;
        if (inScope) {
            feeSum += row.fees;
            pass.addFigures(row.discipline, pnl, hasCloseTime, resultMs);
        }
        if (every) {
            every->addFigures(row.discipline, pnl, hasCloseTime, resultMs);
        }
    }
    if (fees) {
        *fees = feeSum;
    }
    if (every) {
        *everyRow = every->finish();
    }
    return pass.finish();
}

BehaviorGuardResult indexedBehaviorGuard(const Journal& journal, const TradeIndex& index,
                                         std::string_view accountId, Instant now,
                                         std::optional<std::string_view> session)
{
    BehaviorGuardPass pass(journal, accountId, now, session);
    if (pass.needsTrades()) {
        const RowScope scope = accountRows(index, accountId);
        for (const TradeRow& row : index.rows) {
            if (scope.holds(row)) {
                const bool hasPnl = (row.flags & kTradeHasPnl) != 0;
                pass.addTimes(*row.trade, row.openedMs, hasPnl ? &row.pnl : nullptr,
                              hasPnl ? row.resultMs : kUnreadableMillis);
            }
        }
    }
    return pass.finish();
}

std::vector<TradePtr> indexedTrades(const TradeIndex& index, RowScope scope, std::span<const TradePtr> trades,
                                    const std::shared_ptr<const void>& owner)
{
    std::vector<TradePtr> out;
    if (scope.all) {
        // The number of rows for one account is not known before the walk, so only the full scope
        // reserves.
        out.reserve(index.rows.size());
    }
    for (const TradeRow& row : index.rows) {
        if (!scope.holds(row)) {
            continue;
        }
        if (owner) {
            // Shares the owner's reference count while pointing at the row's record, so row.trade
            // must belong to something owner keeps alive.
            out.emplace_back(owner, row.trade);
        } else {
            // row.at is a position in the indexed journal's list; a span from another or since
            // changed list would give wrong records or be read past its end.
            out.push_back(trades[row.at]);
        }
    }
    return out;
}

bool scopeHoldsEveryRecord(const TradeIndex& index, RowScope scope, std::size_t records)
{
    if (index.rows.size() != records) {
        return false;
    }
    return scope.all || std::all_of(index.rows.begin(), index.rows.end(),
                                    [&](const TradeRow& row) { return scope.holds(row); });
}

bool anyInlineScreenshot(const TradeIndex& index)
{
    return index.inlineImages > 0;
}

std::vector<std::uint32_t> indexedClosedTimeOrder(const TradeIndex& index, RowScope scope)
{
    std::vector<std::uint32_t> order;
    order.reserve(scope.all ? index.closedByTime.size() : 0);
    for (const ClosedRow& c : index.closedByTime) {
        if (scope.holds(c)) {
            order.push_back(c.row);
        }
    }
    return order;
}

} // namespace qm
