#pragma once
// Where an account stands right now: balance, today's P&L against the daily limit, the equity
// floor of its drawdown rule and the distance to it, and the verdict "Safe", "Caution" or "Stop".

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// Whether the account may trade now: Stop once a loss limit is reached, Caution while less than a
// quarter of the daily limit remains.
enum class SafeToTrade { Safe, Caution, Stop };

// "Safe", "Caution" or "Stop", as shown and written.
std::string_view toString(SafeToTrade verdict);

struct AccountStatus {
    // Performance over the trades passed in.
    double netPnl = 0;
    int closedTrades = 0;
    double winRate = 0;
    double avgWin = 0;
    double avgLoss = 0;
    double profitFactor = 0;  // capped form
    double expectancy = 0;    // only losers weigh on the loss side
    double avgDiscipline = 0; // open trades included

    double currentBalance = 0;
    double accountPnl = 0; // against startingBalance, so it includes the equity adjustment
    std::optional<double> maxLossFloor;
    std::optional<double> distanceToMaxLoss;
    double todayPnl = 0;
    std::optional<double> dailyLossRemaining;
    SafeToTrade safeToTrade = SafeToTrade::Safe;
};

// `trades` are one account's trades; a trade counts as closed when it has a P&L. `now` decides
// the current trading day.
AccountStatus computeAccountStatus(std::span<const TradePtr> trades, const Account& account,
                                   const Settings& settings, Instant now);

// Limits in money: a finite amount above 0, a percentage taken of `base` when the unit is
// PERCENT; nothing otherwise.
std::optional<double> lossLimitAmount(std::optional<double> value, LossUnit unit, double base);

// The daily loss unit as shown and edited: a percentage above 100 reads as dollars.
LossUnit displayedDailyLossUnit(std::optional<double> maxDailyLoss, LossUnit stored);
// The hint under the daily loss field for a unit.
std::string_view dailyLossUnitHint(LossUnit unit);

} // namespace qm
