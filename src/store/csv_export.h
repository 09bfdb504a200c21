#pragma once
// The trades as a CSV file for spreadsheets: every trade of every account in stored order, one
// quoted line each after a plain header line.

#include "model/records.h"
#include "model/time.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::string_view kTradesCsvContentType = "text/csv;charset=utf-8";

// The header line and one line per trade, joined by line feeds. `accounts` gives each trade's
// `accountName` (the first account's name when the trade names none or an unknown one).
std::string tradesCsv(std::span<const TradePtr> trades, std::span<const Account> accounts);

// "quellmark-trades-" + the file stamp of `now` + ".csv"
std::string tradesCsvFileName(Instant now);

// The rule names of the trade's violations: failed checks other than "Max Consecutive Losses".
std::vector<std::string_view> violationRuleNames(const Trade& trade);

} // namespace qm
