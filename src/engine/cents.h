#pragma once
// Money rounded to whole cents on binary doubles, as the curves and charts keep it: exactly
// std::round(v * 100) / 100 (halves away from zero, the sign of a zero kept), without the call into
// the maths library that a walk over 100,000 points would make three times a point.

#include <cmath>
#include <cstdint>

namespace qm {

inline double roundToCents(double v)
{
    const double x = v * 100;
    // Below 2^52 a value's whole part fits the integer and what truncation cuts off is exact.
    if (!(std::fabs(x) < 4503599627370496.0)) {
        return std::round(x) / 100; // large, infinite or not a number
    }
    const auto whole = static_cast<std::int64_t>(x); // toward zero
    const double cut = x - static_cast<double>(whole);
    double r = static_cast<double>(whole);
    if (cut >= 0.5) {
        r += 1;
    } else if (cut <= -0.5) {
        r -= 1;
    }
    return std::copysign(r, x) / 100;
}

} // namespace qm
