#pragma once
// The one operation that produces a stored Trade. Logging, closing, editing and importing all
// hand it a loose input (for a change: the stored trade with the changed fields laid over it)
// and store what comes back; derived figures therefore never drift from the prices they came
// from, and the multiplier a trade was sized with stays frozen in it.

#include "engine/rule_checks.h"
#include "engine/trade_input.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <span>
#include <string_view>

namespace qm {

// The journal's active plan: the first whose isActive is true, else the first; none without plans.
const Plan* activePlan(std::span<const Plan> plans);

// Builds the whole record: field rules, multiplier snapshot, trade math, the plan's rule checks
// (against `plan` as it is now; `preceding` feeds only the loss streak), score and plan flag.
// Every time of the build is `now`; new ids are drawn for a new trade and for each check.
// An input `pnlOverride` that is a number replaces the result (see applyPnlOverride).
Trade buildTrade(const TradeInput& input, const Plan* plan, std::span<const TradePtr> preceding,
                 std::span<const InstrumentAssumption> assumptions, Instant now);
// The same with the loss streak given by `streakOf` instead of read from a list of trades.
Trade buildTradeWithStreak(const TradeInput& input, const Plan* plan, const LossStreakOf& streakOf,
                           std::span<const InstrumentAssumption> assumptions, Instant now);

// The opening time the builder gives a trade: the input's when it has one, else `nowText`.
std::string builtOpenedAt(const TradeInput& input, std::string_view nowText);

// The broker's P&L of an imported row replaces the computed one; the R-multiple is re-derived
// from it when the trade has a planned risk. Rule checks and score do not depend on the result
// and stay. A P&L that is not a finite number changes nothing.
void applyPnlOverride(Trade& trade, double brokerPnl);

// P&L less fees, for a closed trade with fees above 0; none otherwise (P&L itself is gross).
std::optional<double> netAfterFees(const Trade& trade);

// Days from the reference's local date to the expiry date (yyyy-MM-dd), both at local midnight,
// rounded; none for an empty or unreadable expiry or reference. Display only.
std::optional<int> dteAtEntry(std::string_view expiryDate, Instant reference);
std::optional<int> dteAtEntry(std::string_view expiryDate, std::string_view referenceInstant);

} // namespace qm
