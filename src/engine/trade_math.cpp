/*
 * Works out a trade's exposure, planned risk and reward, result and suggested size in Decimal, and
 * turns them back into doubles only at the end. computeTradeMath runs in stages that feed each
 * other: units come first, risk and reward multiply the distances to the levels by them, and the
 * ratios divide those amounts. A stage whose inputs are not positive leaves 0 or none, which the
 * later stages test before they divide. The two checks at the end compare finished figures with a
 * plan's limits and allow for rounding.
 */
#include "engine/trade_math.h"

#include "engine/decimal.h"
#include "engine/instruments.h"
#include "engine/size_fit.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

const Decimal kZero{};
const Decimal kHundred = Decimal::fromInt(100);

// Keeps 0 as a real price level, where nonZero treats it as not given.
std::optional<Decimal> present(const std::optional<double>& v)
{
    if (!v || !std::isfinite(*v)) {
        return std::nullopt;
    }
    return Decimal::fromDouble(*v);
}

// Present and other than 0.
std::optional<Decimal> nonZero(const std::optional<double>& v)
{
    if (!v || !std::isfinite(*v) || *v == 0) {
        return std::nullopt;
    }
    return Decimal::fromDouble(*v);
}

Decimal finiteOrZero(double v)
{
    return std::isfinite(v) ? Decimal::fromDouble(v) : kZero;
}

double clampedLeverage(double v)
{
    // NaN has to be caught here: it fails both comparisons in std::clamp and would come back as
    // NaN.
    if (std::isnan(v) || v == 0) {
        return 1;
    }
    return std::clamp(v, 1.0, 200.0);
}

double out(const Decimal& v)
{
    return v.toRoundedDouble().value_or(0);
}
std::optional<double> outNullable(const std::optional<Decimal>& v)
{
    return v ? v->toRoundedDouble() : std::nullopt;
}

} // namespace

TradeMath computeTradeMath(const TradeMathInput& in)
{
    const bool isLong = in.direction == Direction::Long;
    const bool capitalBased = in.mode == PositionMode::Usd;
    const Decimal entry = finiteOrZero(in.entryPrice);
    const Decimal size = finiteOrZero(in.positionInput);
    const Decimal leverage = Decimal::fromDouble(clampedLeverage(in.leverage));
    const std::optional<Decimal> account = nonZero(in.accountSize);
    const std::optional<Decimal> riskPercent = nonZero(in.riskPercent);
    const std::optional<Decimal> stop = present(in.stopLoss);
    const std::optional<Decimal> target = present(in.takeProfit);
    const std::optional<Decimal> exit = present(in.exitPrice);
    // Only sizes counted in units use the multiplier; with PositionMode::Usd neither the exposure
    // nor the suggestion reads it.
    const double multiplier =
        in.multiplierOverride && std::isfinite(*in.multiplierOverride) && *in.multiplierOverride > 0
            ? *in.multiplierOverride
            : contractMultiplier(in.symbol, in.profile, in.mode, in.userAssumptions);
    const Decimal m = Decimal::fromDouble(multiplier);
    const bool entryPositive = entry.isPositive();
    const bool accountPositive = account && account->isPositive();

    // Exposure
    Decimal units, notional, margin;
    // Both must be above 0, which also keeps entry from being a zero divisor below. A Usd size of
    // 500 at leverage 10 and entry 100 gives notional 5000 and 50 units; 2 contracts with
    // multiplier 50 give 100 units, notional 10000 and margin 1000.
    if (entryPositive && size.isPositive()) {
        if (capitalBased) {
            margin = size;
            notional = size * leverage;
            units = notional / entry;
        } else {
            units = size * m;
            notional = entry * units;
            margin = notional / leverage;
        }
    }
    const Decimal effectiveLeverage = accountPositive && notional.isPositive() ? notional / *account : kZero;

    // Distances to stop and target; a level on the wrong side of the entry gives 0 or less.
    Decimal riskPerUnit, rewardPerUnit;
    if (stop && entryPositive) {
        riskPerUnit = isLong ? entry - *stop : *stop - entry;
    }
    if (target && entryPositive) {
        rewardPerUnit = isLong ? *target - entry : entry - *target;
    }
    const Decimal plannedRisk = riskPerUnit.isPositive() && units.isPositive() ? riskPerUnit * units : kZero;
    const Decimal plannedReward =
        rewardPerUnit.isPositive() && units.isPositive() ? rewardPerUnit * units : kZero;
    const Decimal plannedRR =
        plannedReward.isPositive() && plannedRisk.isPositive() ? plannedReward / plannedRisk : kZero;

    // Stays empty without an exit, so an open trade differs from one closed at its entry, which
    // gives 0.
    std::optional<Decimal> pnl;
    if (exit && entryPositive && units.isPositive()) {
        pnl = (isLong ? *exit - entry : entry - *exit) * units;
    }
    // A trade closed exactly at its stop gives -1.
    std::optional<Decimal> rMultiple;
    if (pnl && plannedRisk.isPositive()) {
        rMultiple = *pnl / plannedRisk;
    }
    const Decimal cap = accountPositive && riskPercent && riskPercent->isPositive()
                            ? *account * (*riskPercent / kHundred)
                            : kZero;
    std::optional<Decimal> riskPct;
    if (accountPositive && plannedRisk.isPositive()) {
        riskPct = plannedRisk / *account * kHundred;
    }

    // Suggested size: the largest size on the step whose risk fits the cap.
    Decimal suggested;
    // Does not look at the entered size, so an entry without one still gets a suggestion.
    if (cap.isPositive() && riskPerUnit.isPositive() && entryPositive) {
        const Decimal step = Decimal::fromDouble(sizeStep(in.mode, in.profile));
        const Decimal unitsAllowed = cap / riskPerUnit;
        // Solves the exposure formulas above for the size. A cap of 100 with 2 at risk per unit
        // allows 50 units: 1 contract at multiplier 50, or 500 Usd at entry 100 and leverage 10.
        const Decimal raw = capitalBased ? unitsAllowed * entry / leverage : unitsAllowed / m;
        const Decimal candidate =
            fitSizeToCap((raw / step).floor() * step, step, cap.wholeCents(), [&](const Decimal& c) {
                // The risk of a size c, by the same formulas as the exposure block; the two must
                // change together.
                return riskPerUnit * (capitalBased ? c * leverage / entry : c * m);
            });
        if (candidate.isPositive()) {
            suggested = candidate;
        }
    }

    TradeMath r;
    r.units = out(units);
    r.notionalValue = out(notional);
    r.marginRequired = out(margin);
    r.effectiveLeverage = out(effectiveLeverage);
    r.plannedRisk = out(plannedRisk);
    r.plannedReward = out(plannedReward);
    r.plannedRR = out(plannedRR);
    r.pnl = outNullable(pnl);
    r.rMultiple = outNullable(rMultiple);
    r.riskPct = outNullable(riskPct);
    r.maxRiskDollars = out(cap);
    r.suggestedPositionInput = out(suggested);
    return r;
}

bool withinRiskBudget(double plannedRisk, double cap)
{
    // A risk of 100.004 still fits a cap of 100, as both are 10000 cents; 100.006 is 10001 and
    // does not.
    return Decimal::fromDouble(plannedRisk).wholeCents(Rounding::HalfCeiling) <=
           Decimal::fromDouble(cap).wholeCents(Rounding::HalfCeiling);
}

bool meetsMinimumRR(double plannedRR, double minimum)
{
    // The slack covers the rounding of plannedRR to 6 places: 1.333333 still meets a minimum of
    // 1.3333333.
    return Decimal::fromDouble(plannedRR) >= Decimal::fromDouble(minimum) - Decimal::fromDouble(0.000001);
}

} // namespace qm
