#pragma once
// Tracking a prop-challenge or funded account against the limits the trader entered for it: the
// figures of the My Account page's prop section, from the account's closed trades (those with an
// exit price). Days here are UTC dates (the first ten characters of the result time), unlike the
// trading day of the account status.

#include "model/records.h"
#include "model/time.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class PropTrackingState {
    Incomplete,    // no profit target, no max total loss, no trailing drawdown
    LimitExceeded, // loss used reached the max loss, the floor reached, or consistency exceeded
    WithinLimits,
};

// "Tracking incomplete", "Entered limit exceeded", "Within entered limits".
std::string_view propTrackingLabel(PropTrackingState state);

struct PropTracking {
    double closedPnl = 0;
    double balance = 0; // starting balance + equity adjustment + closed P&L
    int tradingDays = 0;
    std::optional<double> profitTarget;
    std::optional<double> maxTotalLoss; // in money
    double lossUsed = 0;                // the larger of 0 and -closed P&L
    std::optional<double> floor;
    std::optional<double> floorDistance;
    std::optional<double> bestDaySharePct; // only while the best day and the total are above 0
    bool consistencyExceeded = false;
    std::optional<double> dailyLimit;     // in money
    double todayPnl = 0;                  // over today's UTC date
    std::optional<double> dailyRemaining; // never below 0
    std::optional<int> challengeDay;      // none without a readable start
    PropTrackingState state = PropTrackingState::Incomplete;
};

// `trades` are the account's trades, any order; those without an exit price are left out.
PropTracking trackPropAccount(const Account& account, std::span<const TradePtr> trades, Instant now);

// What the tracking reads of the trades, apart from the account's limits: the closed trades' P&L
// in close-time order (a missing P&L as 0) and summed per UTC day. A page keeps it while the
// trades stay the same and the limits change.
struct PropTradeSummary {
    std::vector<double> pnlInTimeOrder;
    std::map<std::string, double, std::less<>> dayPnl;
    double closedPnl = 0;
};
PropTradeSummary summarizePropTrades(std::span<const TradePtr> trades);
// Exactly trackPropAccount(account, trades, now) for the trades summarised.
PropTracking trackPropAccount(const Account& account, const PropTradeSummary& summary, Instant now);

// The floor the account trails to: with a trailing drawdown and a trailing drawdown type, the peak
// equity of the walk in time order (the starting equity included) less the trailing amount, for
// trail-to-breakeven no higher than the starting balance; else the starting balance less the max
// total loss in money; else none.
std::optional<double> propFloor(const Account& account, std::span<const TradePtr> closedInTimeOrder);

// Whole days since the start plus 1, at least 1; none when the start is missing or unreadable.
std::optional<int> challengeDayNumber(const std::optional<std::string>& challengeStartedAt, Instant now);

// The stored challenge start for a date picked on the page: that date at 12:00 on the computer's
// clock, as an ISO instant; nothing for a date that is not yyyy-MM-dd.
std::optional<std::string> challengeStartForDate(std::string_view localDate);
// The computer's date (yyyy-MM-dd) of a stored challenge start; empty when unreadable.
std::string challengeStartDate(const std::optional<std::string>& challengeStartedAt);

} // namespace qm
