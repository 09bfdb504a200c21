/*
 * Works out how many underlying units one unit of position input stands for, and records where
 * that number came from. resolveContractAssumption makes the decision: the position mode is tested
 * first, then the instrument profile picks a fixed figure or a lookup. Lookups go through the
 * trader's assumptions and, for futures, the built-in table, first with the symbol as written and
 * then with its contract root. Symbols are normalised before they are compared, so case and outer
 * blanks do not matter.
 */
#include "engine/instruments.h"

#include "engine/number_format.h"
#include "engine/text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {
namespace {

// Symbols must be in upper case, because lookups compare them with a normalised symbol as they
// stand. The array size must follow the number of entries: a size too large would leave blank
// entries with a multiplier of 0, which an empty symbol would match.
constexpr std::array<BuiltInMultiplier, 35> kFutures{{
    {"ES", 50},     {"MES", 5},     {"NQ", 20},     {"MNQ", 2},     {"YM", 5},     {"MYM", 0.5},
    {"RTY", 50},    {"M2K", 5},     {"CL", 1000},   {"MCL", 100},   {"GC", 100},   {"MGC", 10},
    {"SI", 5000},   {"SIL", 1000},  {"HG", 25000},  {"NG", 10000},  {"ZB", 1000},  {"ZN", 1000},
    {"ZF", 1000},   {"ZT", 2000},   {"6E", 125000}, {"M6E", 12500}, {"6B", 62500}, {"6J", 12500000},
    {"6A", 100000}, {"6C", 100000}, {"6S", 125000}, {"6M", 500000}, {"HE", 400},   {"LE", 400},
    {"ZC", 50},     {"ZW", 50},     {"ZS", 50},     {"ZM", 100},    {"ZL", 600},
}};

// Equal after trimming and upper-casing `stored`; `wanted` is already normalised.
bool sameSymbol(std::string_view stored, std::string_view wanted)
{
    stored = trimmed(stored);
    // Upper-casing ASCII letters keeps the length, so different lengths settle the answer early
    // and the loop can index both texts.
    if (stored.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != wanted[i]) {
            return false;
        }
    }
    return true;
}

// Builds the text and source for a trader's own multiplier. A missing or blank unit becomes "per
// point", so 25 for ES reads "25 per point - user-entered ES assumption". The symbol is the one
// that matched, which for a contract month may be the root.
ContractAssumption userAssumption(const InstrumentAssumption& a, const std::string& symbol)
{
    std::string_view unit = a.multiplierLabel ? trimmed(*a.multiplierLabel) : std::string_view{};
    if (unit.empty()) {
        unit = "per point";
    }
    std::string label = plainNumber(a.multiplier);
    label += ' ';
    label += unit;
    label += " - user-entered";
    if (!symbol.empty()) {
        label += ' ';
        label += symbol;
    }
    label += " assumption";
    return {a.multiplier, std::string(kSourceUser), std::move(label)};
}

} // namespace

bool isMultiplierSource(std::string_view text)
{
    return text == kSourceBuiltIn || text == kSourceUser || text == kSourceFallback || text == kSourceFixed;
}

std::string normalizeSymbol(std::string_view symbol)
{
    return asciiUpper(trimmed(symbol));
}

PositionMode defaultPositionMode(InstrumentProfile profile)
{
    switch (profile) {
    case InstrumentProfile::Forex:
    case InstrumentProfile::Metal:
        return PositionMode::Lot;
    case InstrumentProfile::Option:
    case InstrumentProfile::Futures:
        return PositionMode::Contract;
    default:
        return PositionMode::Usd;
    }
}

double sizeStep(PositionMode mode, InstrumentProfile profile)
{
    switch (mode) {
    case PositionMode::Contract:
        return 1;
    case PositionMode::Unit:
        // Crypto units can be split down to a millionth; other profiles count whole units.
        return profile == InstrumentProfile::Crypto ? 0.000001 : 1;
    case PositionMode::Lot:
    case PositionMode::Usd:
        break;
    }
    // Reached by Lot and Usd, which leave the switch by break.
    return 0.01;
}

std::span<const BuiltInMultiplier> builtInFuturesMultipliers()
{
    return kFutures;
}

std::optional<double> builtInFuturesMultiplier(std::string_view symbol)
{
    const std::string wanted = normalizeSymbol(symbol);
    for (const auto& entry : kFutures) {
        if (entry.symbol == wanted) {
            return entry.multiplier;
        }
    }
    return std::nullopt;
}

std::string futuresContractRoot(std::string_view rawSymbol)
{
    std::string symbol = normalizeSymbol(rawSymbol);
    // Drops one leading mark and tries again on the rest. "/ESH5" becomes "ESH5" and gives "ES";
    // "@NQ" becomes "NQ", which has no contract month, so the bare symbol itself is the root. Each
    // call is one character shorter, so the recursion ends.
    if (!symbol.empty() && (symbol.front() == '/' || symbol.front() == '@')) {
        symbol.erase(0, 1);
        if (const std::string root = futuresContractRoot(symbol); !root.empty()) {
            return root;
        }
        return symbol;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "ES 03-25": the root, a blank, a two-digit month, "-" and a two-digit year.
    if (const std::size_t blank = symbol.find(' '); blank != std::string::npos && blank > 0) {
        // The ends are already trimmed, so something follows the blank. For "ES 03-25" this is
        // "03-25", which reads as month 3 and leaves "ES"; a month of 13 is refused.
        const std::string_view rest = std::string_view(symbol).substr(blank + 1);
        if (rest.size() == 5 && digit(rest[0]) && digit(rest[1]) && rest[2] == '-' && digit(rest[3]) &&
            digit(rest[4])) {
            const int month = (rest[0] - '0') * 10 + (rest[1] - '0');
            if (month >= 1 && month <= 12) {
                return symbol.substr(0, blank);
            }
        }
        // A symbol with an inner blank in any other form stops here and is not tried as a month
        // code.
        return {};
    }
    // "ESH5", "MNQZ24": the root, a month code, one or two year digits.
    static constexpr std::string_view kMonthCodes = "FGHJKMNQUVXZ";
    // Walks back over the trailing digits. For "MNQZ24" end stops at 4, leaving two year digits,
    // "Z" as the month code and "MNQ" as the root.
    std::size_t end = symbol.size();
    while (end > 0 && digit(symbol[end - 1])) {
        --end;
    }
    const std::size_t yearDigits = symbol.size() - end;
    // The test for end below 2 must come before the month code is read: it keeps the index valid
    // and leaves at least one character for the root.
    if (yearDigits == 0 || yearDigits > 2 || end < 2 || kMonthCodes.find(symbol[end - 1]) == std::string_view::npos) {
        return {};
    }
    std::string root = symbol.substr(0, end - 1);
    // Digits are allowed because roots such as "6E" and "M2K" contain them; punctuation is not, so
    // "ES-H5" gives no root.
    const bool plain = std::all_of(root.begin(), root.end(), [&](char c) { return (c >= 'A' && c <= 'Z') || digit(c); });
    return plain ? root : std::string();
}

const InstrumentAssumption* findUserAssumption(std::span<const InstrumentAssumption> assumptions,
                                               std::string_view symbol)
{
    const std::string wanted = normalizeSymbol(symbol);
    // Without this an assumption stored with a blank symbol would match a trade that has no
    // symbol.
    if (wanted.empty()) {
        return nullptr;
    }
    for (const auto& a : assumptions) {
        if (!a.archived && std::isfinite(a.multiplier) && a.multiplier > 0 && sameSymbol(a.symbol, wanted)) {
            // Points into the caller's array, so it is valid only while that array is neither
            // changed nor freed.
            return &a;
        }
    }
    return nullptr;
}

ContractAssumption resolveContractAssumption(std::string_view rawSymbol, InstrumentProfile profile,
                                             PositionMode mode,
                                             std::span<const InstrumentAssumption> assumptions)
{
    const std::string symbol = normalizeSymbol(rawSymbol);
    // Comes before the profile, so even an option or a future sized by capital keeps a multiplier
    // of 1.
    if (mode == PositionMode::Usd) {
        return {1, std::string(kSourceFixed), "Capital-based sizing - no contract multiplier applied"};
    }
    switch (profile) {
    case InstrumentProfile::Option:
        return {100, std::string(kSourceBuiltIn), "100 shares per contract - built-in options convention"};
    case InstrumentProfile::Futures:
        // The trader's own figure is asked first and so overrides the built-in one for the same
        // symbol.
        if (const auto* user = findUserAssumption(assumptions, symbol)) {
            return userAssumption(*user, symbol);
        }
        if (const auto builtIn = builtInFuturesMultiplier(symbol)) {
            return {*builtIn, std::string(kSourceBuiltIn),
                    plainNumber(*builtIn) + " per point - built-in " + symbol + " assumption"};
        }
        // A contract month ("ESH5") is priced as its root.
        if (const std::string root = futuresContractRoot(symbol); !root.empty()) {
            // Reached only when the full symbol matched nothing, so an assumption entered for
            // "ESH5" itself wins over one for "ES".
            if (const auto* user = findUserAssumption(assumptions, root)) {
                return userAssumption(*user, root);
            }
            if (const auto builtIn = builtInFuturesMultiplier(root)) {
                return {*builtIn, std::string(kSourceBuiltIn),
                        plainNumber(*builtIn) + " per point - built-in " + root + " assumption"};
            }
        }
        // Neither the symbol nor a root of it is known. The fallback source keeps this guessed 1
        // apart from the fixed 1 of other cases.
        return {1, std::string(kSourceFallback), "Using fallback x1 multiplier"};
    case InstrumentProfile::Forex:
        return {100000, std::string(kSourceBuiltIn), "100,000 units per lot - standard lot convention"};
    case InstrumentProfile::Metal:
        // Looks for the text anywhere, so "XAGUSD" counts as silver; every other metal symbol gets
        // the gold figure.
        if (symbol.find("XAG") != std::string::npos || symbol.find("SILVER") != std::string::npos) {
            return {5000, std::string(kSourceBuiltIn), "5,000 oz per lot - built-in silver convention"};
        }
        return {100, std::string(kSourceBuiltIn), "100 oz per lot - built-in gold convention"};
    case InstrumentProfile::Cfd:
        if (const auto* user = findUserAssumption(assumptions, symbol)) {
            return userAssumption(*user, symbol);
        }
        return {1, std::string(kSourceFixed),
                "1 per unit - CFD default; add a custom assumption if your contract differs"};
    default:
        return {1, std::string(kSourceFixed), "1 per unit"};
    }
}

double contractMultiplier(std::string_view symbol, InstrumentProfile profile, PositionMode mode,
                          std::span<const InstrumentAssumption> assumptions)
{
    return resolveContractAssumption(symbol, profile, mode, assumptions).multiplier;
}

} // namespace qm
