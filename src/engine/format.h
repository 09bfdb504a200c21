#pragma once
// How every screen writes money, ratios, percentages, dates and times: en-US, by hand, so the
// figures read the same on every machine whatever its locale.

#include "model/enums.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// "-" for none; a non-finite amount is 0. USDC and USDT as "USDT -1,234.50", anything else as
// US dollars: "$1,234.50", "-$1,234.50".
std::string money(std::optional<double> amount, std::string_view currency = "USD");
// Large balances for tiles: "$1.25M", "$250,000", "$52.7K" (COMPACT only), else money.
std::string compactMoney(std::optional<double> amount, std::string_view currency = "USD",
                         NumberDisplayMode mode = NumberDisplayMode::AutoSafe);
// "N/A" for none or NaN, "inf" for an infinity, else the value with that many decimals.
std::string ratio(std::optional<double> value, int decimals = 2);
// "N/A" without data, none or NaN; "∞" for an infinity; else 2 decimals.
std::string guardedRatio(std::optional<double> value, bool hasData);
// "N/A" for none or NaN, else the value with that many decimals and "%".
std::string percent(std::optional<double> value, int decimals = 1);

// Number#toFixed: the exact binary value rounded, halves away from zero; exponent form from 1e21.
std::string toFixed(double value, int decimals);
// The magnitude with en-US digit grouping and exactly that many decimals, rounded half away from
// zero on the shortest decimal text of the double (1.005 -> "1.01"), as the locale formatter does.
std::string groupedDecimal(double magnitude, int decimals);

// In the computer's zone: "Mar 4, 2025, 2:30 PM"; "N/A" for none or an unreadable text.
std::string dateTime(std::optional<std::string_view> instant);
// In the computer's zone: "Mar 04"; "N/A" for an unreadable text.
std::string shortDate(std::string_view instant);
// The short date of closedAt, else of openedAt.
std::string tradeShortDate(const Trade& trade);
// The computer's wall clock yyyy-MM-ddTHH:mm of the instant; of now for none or an unreadable text.
std::string localInputValue(std::optional<std::string_view> instant, Instant now);
// The ISO instant text; none for none, empty or unreadable text.
std::optional<std::string> parseInstant(std::optional<std::string_view> text);
// The wall clock of the instant in the trading time zone setting (AUTO: the computer's).
std::string zonedInputValue(std::optional<std::string_view> instant, std::string_view zone, Instant now);
// A typed wall-clock time in the trading time zone setting as an ISO instant.
std::optional<std::string> zonedInputToInstant(std::string_view text, std::string_view zone);
// yyyy-MM-dd-HH-mm-ss in UTC, for exported file names.
std::string fileStamp(Instant now);

} // namespace qm
