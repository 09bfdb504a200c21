#pragma once
// Texts for tight places and for figures that are not money, defined with the other formatters
// in format.cpp: prices at their own precision (a forex stop of 1.0950 is not "1.09"; money keeps
// its two places) and the short date-time of table cells.

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The decimals a price is shown with: those of its shortest round-trip text (1.095 -> 3), or of
// the text it was typed as when that has more ("1.0950" -> 4); at least 2, at most 8.
int priceDecimals(double value, std::string_view typed = {});
// A price ungrouped at those decimals: "1.095", "18000.00", "0.00001234" (beyond 8 places rounded
// half away from zero on its shortest text); "N/A" for none or NaN, "inf" for an infinity.
std::string price(std::optional<double> value, std::string_view typed = {});

// In the computer's zone, the en-US short date and time: "3/4/25, 2:30 PM"; "N/A" for none or an
// unreadable text. Tables use it where dateTime() would take two of their columns' widths.
std::string shortDateTime(std::optional<std::string_view> instant);

} // namespace qm
