#pragma once
// The instrument vocabulary: default position modes, size steps, and the contract multiplier of
// a symbol (fixed conventions, the built-in futures table, the trader's own assumptions).

#include "model/enums.h"
#include "model/records.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

// Where a multiplier came from, as stored in `contractMultiplierSource`.
inline constexpr std::string_view kSourceBuiltIn = "built_in";
inline constexpr std::string_view kSourceUser = "user";
inline constexpr std::string_view kSourceFallback = "fallback";
inline constexpr std::string_view kSourceFixed = "fixed";

bool isMultiplierSource(std::string_view text);

struct ContractAssumption {
    double multiplier = 1; // underlying units per one unit of position input
    std::string source;    // one of the kSource* texts
    std::string label;     // shown under the calculator and stored with the trade
    bool operator==(const ContractAssumption&) const = default;
};

struct BuiltInMultiplier {
    std::string_view symbol;
    double multiplier;
};

// Trimmed and in upper case (ASCII letters only; other characters are kept as they are).
std::string normalizeSymbol(std::string_view symbol);

PositionMode defaultPositionMode(InstrumentProfile profile);
double sizeStep(PositionMode mode, InstrumentProfile profile);

// The futures root symbols and their money per point, in table order.
std::span<const BuiltInMultiplier> builtInFuturesMultipliers();
// Exact match on the normalised symbol: a contract month (NQZ5) is not a root symbol.
std::optional<double> builtInFuturesMultiplier(std::string_view symbol);

// The root of a futures contract month as brokers write it: a month code and a one- or two-digit
// year ("ESH5", "MNQZ24"), the month and year after a blank ("ES 03-25"), a leading "/" or "@"
// ("/ESH5", "@NQ"); empty when the symbol has none of these forms. Whether the root is a known
// futures symbol is the caller's question.
std::string futuresContractRoot(std::string_view symbol);

// The first assumption that is not archived, whose normalised symbol equals the normalised
// symbol and whose multiplier is a finite number above 0.
const InstrumentAssumption* findUserAssumption(std::span<const InstrumentAssumption> assumptions,
                                               std::string_view symbol);

// A futures symbol is looked up as written first, then by its contract root, so "ESH5" is priced as
// ES (the trader's own assumption first, then the built-in table).
ContractAssumption resolveContractAssumption(std::string_view symbol, InstrumentProfile profile,
                                             PositionMode mode,
                                             std::span<const InstrumentAssumption> assumptions);
double contractMultiplier(std::string_view symbol, InstrumentProfile profile, PositionMode mode,
                          std::span<const InstrumentAssumption> assumptions);

} // namespace qm
