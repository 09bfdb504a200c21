#pragma once
// The account status, the behaviour guard, the account's trades, its fees and the closed trades'
// time order read from the per-trade index instead of the records: the same results as
// computeAccountStatus, evaluateBehaviorGuard and tradesOfAccount over the journal the index was
// built for, from one pass over compact rows.

#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/trade_index.h"
#include "model/records.h"
#include "model/time.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// Which rows: every row, or those of one account (an account no trade names has none).
struct RowScope {
    bool all = true;
    std::optional<std::uint32_t> account; // with all false: the owner's name id, none for no rows
    bool holdsAccount(std::uint32_t id) const { return all || (account && id == *account); }
    bool holds(const TradeRow& row) const { return holdsAccount(row.account); }
    bool holds(const ClosedRow& row) const { return holdsAccount(row.account); }
};
RowScope allRows();
RowScope accountRows(const TradeIndex& index, std::string_view accountId);

// In the same walk, with `fees`, the fees of the trades in scope summed in journal order, and with
// `everyRow`, the status of every row under the same account and settings (as allRows() gives).
AccountStatus indexedAccountStatus(const TradeIndex& index, RowScope scope, const Account& account,
                                   const Settings& settings, Instant now, double* fees = nullptr,
                                   AccountStatus* everyRow = nullptr);

// `journal` is the journal the index was built for.
BehaviorGuardResult indexedBehaviorGuard(const Journal& journal, const TradeIndex& index, std::string_view accountId,
                                         Instant now, std::optional<std::string_view> session = std::nullopt);

// The records in scope, in journal order; `trades` is the indexed journal's trades. With `owner`
// (what keeps `trades` alive, such as their journal) the pointers share its ownership instead of
// each record's own: one count touched for every record rather than one in every record, spread
// over the whole heap. They then keep `owner` alive as long as any of them is held.
std::vector<TradePtr> indexedTrades(const TradeIndex& index, RowScope scope, std::span<const TradePtr> trades,
                                    const std::shared_ptr<const void>& owner = nullptr);

// Whether every row is in scope and the index has a row for every record (so that indexedTrades
// would give the journal's own list).
bool scopeHoldsEveryRecord(const TradeIndex& index, RowScope scope, std::size_t records);

// Whether any trade keeps a screenshot inline (a data: URL) rather than as a file.
bool anyInlineScreenshot(const TradeIndex& index);

// The rows in scope with a P&L, by ascending result time (equal times in journal order): the order
// of closedTimeOrder over the same trades, as row numbers.
std::vector<std::uint32_t> indexedClosedTimeOrder(const TradeIndex& index, RowScope scope);

} // namespace qm
