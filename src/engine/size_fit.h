#pragma once
// The last step of the size suggestion: lower a candidate size until its risk fits the cap.

#include "engine/decimal.h"

namespace qm {

// The suggested size is lowered by at most this many steps: a bounded loop keeps the calculator
// cheap on every keystroke. The candidate after the last step is used even if it still exceeds.
inline constexpr int kMaxSizeCorrections = 8;

// Lowers `candidate` by `step` while it is above 0 and its risk (riskOf(candidate), compared in
// whole cents, halves away from zero) exceeds `capCents`.
template <class RiskOf>
Decimal fitSizeToCap(Decimal candidate, const Decimal& step, const Decimal& capCents, RiskOf&& riskOf)
{
    for (int i = 0; i < kMaxSizeCorrections && candidate.isPositive(); ++i) {
        if (riskOf(candidate).wholeCents() <= capCents) {
            break;
        }
        candidate = candidate - step;
    }
    return candidate;
}

} // namespace qm
