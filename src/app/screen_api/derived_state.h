#pragma once
// The values the application root derives from the journal and its own state, and the pure
// functions that compute them. The root recomputes a value only when one of its inputs changed
// and hands the results to the screens; nothing below the root caches a figure.

#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/index_figures.h"
#include "engine/trade_index.h"
#include "model/records.h"
#include "model/time.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class DashboardScope { Active, All };

using TradeListPtr = std::shared_ptr<const std::vector<TradePtr>>;

// One point of the dashboard's equity curve. Its texts (label, date, symbol) are read from the
// trade only for the point a tooltip shows: a long journal has too many points to write them all
// at every change.
struct EquitySeriesPoint {
    int tradeNumber = 0;           // 1-based
    const Trade* trade = nullptr;  // the series' owner keeps it alive
    double pnl = 0;                // money and R values rounded to 2 decimals
    double r = 0;
    double equity = 0; // cumulative P&L from 0
    double cumulativeR = 0;
    double drawdown = 0;   // equity less its running peak (the peak starts at 0)
    double discipline = 0; // the trade's discipline score
    bool operator==(const EquitySeriesPoint&) const = default;
};
using EquitySeriesPtr = std::shared_ptr<const std::vector<EquitySeriesPoint>>;

std::string equityPointLabel(const EquitySeriesPoint& point); // "#12"
std::string equityPointDate(const EquitySeriesPoint& point);  // "Mar 04"

// The trades with a P&L, oldest result first (closed time, else opened time), as curve points.
// The trades must outlive the points.
std::vector<EquitySeriesPoint> equitySeries(std::span<const TradePtr> trades);
// The same for the rows of an index in scope (the records of the journal it was built for).
// `previous` is an earlier series whose records are all still alive (so that no new record can
// have the address of one of them): its leading points over the same records are taken as they
// are, and only the rest is walked. The points are written into `buffer`, whose memory (already
// in use by this process) is taken over.
std::vector<EquitySeriesPoint> equitySeries(const TradeIndex& index, RowScope scope,
                                            std::span<const EquitySeriesPoint> previous = {},
                                            std::vector<EquitySeriesPoint> buffer = {});

// The account has not been set up: setupComplete false or no starting balance above 0.
bool needsAccountSetup(const Account& account);
// More than one account is not archived.
bool hasMultipleAccounts(const Journal& journal);

// The journal-wide figures for the "all accounts" dashboard, with the active account's own
// balance, daily loss remaining, verdict, distance to the floor, account P&L and today's P&L.
AccountStatus allAccountsFigures(const Journal& journal, const AccountStatus& activeStatus, Instant now);
// The same from the journal's index.
AccountStatus allAccountsFigures(const Journal& journal, const TradeIndex& index, const AccountStatus& activeStatus,
                                 Instant now);
// The same from the status of every trade under the journal's account and settings.
AccountStatus allAccountsFigures(AccountStatus everyRow, const AccountStatus& activeStatus);

struct DerivedState {
    // Built once per journal and carried forward by each commit; only the root reads it.
    TradeIndex index;
    std::string activeAccountId;
    std::string activeAccountName; // trimmed name, "Main Trading Account" when blank
    TradeListPtr accountTrades = std::make_shared<const std::vector<TradePtr>>();
    std::optional<Plan> activePlan;
    BehaviorGuardResult guard;
    AccountStatus status;
    double accountFees = 0; // the account trades' fees
    bool needsAccountSetup = false;
    bool multipleAccounts = false;
    TradeListPtr scopeTrades = std::make_shared<const std::vector<TradePtr>>();
    AccountStatus dashboardFigures;
    EquitySeriesPtr equitySeries = std::make_shared<const std::vector<EquitySeriesPoint>>();
    TradeListPtr searchedTrades = std::make_shared<const std::vector<TradePtr>>();
};

// Same guard outcome: status, reasons (messages included), review demand.
bool sameGuardResult(const BehaviorGuardResult& a, const BehaviorGuardResult& b);

} // namespace qm
