#pragma once
// Numbers written into engine texts (multiplier labels, rule-check messages).

#include <string>

namespace qm {

// Shortest plain decimal text that reads back as the same double, never with an exponent or
// grouping: 0.5, 12500000, 0.0000001. "NaN", "Infinity", "-Infinity" for the others.
std::string plainNumber(double value);

} // namespace qm
