#pragma once
// Numbers written into engine texts (labels, rule-check messages).

#include <string>

namespace qm {

// Shortest plain decimal text that reads back as the same double, never with an exponent or
// grouping: 0.5, 12500000, 0.0000001. "NaN", "Infinity", "-Infinity" for the others.
std::string plainNumber(double value);

// Exactly `digits` decimals (0..8), from the double's exact binary value with ties away from
// zero, as JavaScript's toFixed writes it: 1.005 -> "1.00", 0.125 -> "0.13", -0.001 -> "-0.00".
std::string fixedDecimals(double value, int digits);

} // namespace qm
