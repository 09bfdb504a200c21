#pragma once
// The position & risk calculator: a raw position entry turned into money. Every stored size and
// risk figure of a trade comes from computeTradeMath; the Log Trade form runs it on every edit.
//
// Arithmetic is Decimal (20 significant digits); each output is rounded to 6 decimal places.
// Non-finite inputs count as missing.

#include "model/enums.h"
#include "model/records.h"

#include <optional>
#include <span>
#include <string>

namespace qm {

struct TradeMathInput {
    std::string symbol; // trimmed and upper-cased for the multiplier lookup
    InstrumentProfile profile = InstrumentProfile::Futures;
    PositionMode mode = PositionMode::Contract;
    Direction direction = Direction::Long;
    double entryPrice = 0; // 0 or not a number: no exposure
    std::optional<double> stopLoss;
    std::optional<double> takeProfit;
    std::optional<double> exitPrice;   // empty while the trade is open
    double positionInput = 0;          // in the unit of `mode`
    std::optional<double> accountSize; // 0 counts as none
    std::optional<double> riskPercent; // 0 counts as none
    double leverage = 1;               // 0 or not a number counts as 1; clamped to 1..200
    // The journal's assumptions; a view, so it must outlive the call.
    std::span<const InstrumentAssumption> userAssumptions;
    // Replaces the resolved multiplier when it is a finite number above 0 (a trade's frozen one).
    std::optional<double> multiplierOverride;
};

struct TradeMath {
    double units = 0;
    double notionalValue = 0;
    double marginRequired = 0;
    double effectiveLeverage = 0;
    double plannedRisk = 0;
    double plannedReward = 0;
    double plannedRR = 0;
    std::optional<double> pnl; // gross, fees never subtracted
    std::optional<double> rMultiple;
    std::optional<double> riskPct;
    double maxRiskDollars = 0;
    double suggestedPositionInput = 0;
    bool operator==(const TradeMath&) const = default;
};

TradeMath computeTradeMath(const TradeMathInput& input);

// The planned risk, in whole cents, is at most the cap in whole cents (halves rounded up).
bool withinRiskBudget(double plannedRisk, double cap);

// The planned R:R is at least the minimum less 0.000001.
bool meetsMinimumRR(double plannedRR, double minimum);

} // namespace qm
