/*
 * Checks how a symbol, an instrument type and a sizing mode are turned into a money-per-point
 * multiplier with a source and a readable label. A parameter table drives
 * resolveContractAssumption and holds contractMultiplier to the same number, so the two entry
 * points cannot drift apart. Separate tests pin the default sizing modes, the size steps and the
 * built-in futures table that the resolution falls back on when no user entry applies.
 */
#include "engine/instruments.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace qm {
namespace {

// Builds a user-entered assumption. Leaving out the unit stores an empty optional, which is a
// different input from a unit made of blanks; the table has cases for both, and both end up as
// "per point".
InstrumentAssumption assumption(std::string symbol, double multiplier, std::optional<std::string> unit = {},
                                bool archived = false)
{
    InstrumentAssumption a;
    a.symbol = std::move(symbol);
    a.multiplier = multiplier;
    a.multiplierLabel = std::move(unit);
    a.archived = archived;
    return a;
}

// One row of the table: the four inputs of the resolution and the complete result expected from
// them.
struct ResolveCase {
    const char* name;
    // Passed on as typed. Case and surrounding blanks must not matter, so " nq " has to give the
    // same answer as "NQ".
    std::string symbol;
    InstrumentProfile profile;
    // Sizing by capital outranks the rest: an NQ future in Usd mode gives 1 even with a user entry
    // of 25 present.
    PositionMode mode;
    // Searched for the first usable entry. With multipliers 0, NaN, -3 and 22 for the same symbol,
    // the result is 22. Archived entries are passed over, and a stock ignores the list altogether.
    std::vector<InstrumentAssumption> assumptions;
    // Multiplier, source and label in that order. The label names the symbol that matched, so NQZ5
    // priced through its root reads "built-in NQ assumption", while an entry stored for the
    // contract month itself reads NQZ5.
    ContractAssumption expected;
};

class ResolveContractAssumption : public testing::TestWithParam<ResolveCase>
{
};

TEST_P(ResolveContractAssumption, GivesMultiplierSourceAndLabel)
{
    const auto& c = GetParam();
    // Compares the whole result, so a change in a label's wording fails here even when the number
    // is right.
    EXPECT_EQ(resolveContractAssumption(c.symbol, c.profile, c.mode, c.assumptions), c.expected);
    // The shortcut that returns just the number must agree with the full resolution for the same
    // inputs.
    EXPECT_EQ(contractMultiplier(c.symbol, c.profile, c.mode, c.assumptions), c.expected.multiplier);
}

// NaN compares false with everything, so a check written as "skip if zero or less" would let it
// through as a multiplier. The case that uses it guards against that.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
using P = InstrumentProfile;
using M = PositionMode;

// The contract month rows show the limits of root matching. "esh25" loses its two-digit year and
// the month letter H, leaving ES and 50 per point. "ESA5" stays unmatched because A is no month
// code, and "ESH225" because three digits are no year; both drop to the fallback of 1. A user
// entry for the root also serves its months, as FDAXH5 takes 25 from FDAX. A user entry wins over
// the built-in value, so NQ gives 25 instead of 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveContractAssumption,
    testing::Values(
        ResolveCase{"nq",
                    "NQ",
                    P::Futures,
                    M::Contract,
                    {},
                    {20, "built_in", "20 per point - built-in NQ assumption"}},
        ResolveCase{"lowerCaseBetweenBlanks",
                    " nq ",
                    P::Futures,
                    M::Contract,
                    {},
                    {20, "built_in", "20 per point - built-in NQ assumption"}},
        ResolveCase{"halfPoint",
                    "MYM",
                    P::Futures,
                    M::Contract,
                    {},
                    {0.5, "built_in", "0.5 per point - built-in MYM assumption"}},
        ResolveCase{"yen",
                    "6J",
                    P::Futures,
                    M::Contract,
                    {},
                    {12500000, "built_in", "12500000 per point - built-in 6J assumption"}},
        // A contract month is priced as its root: a point of ESH5 is worth ES's 50, not 1.
        ResolveCase{"contractMonth",
                    "NQZ5",
                    P::Futures,
                    M::Contract,
                    {},
                    {20, "built_in", "20 per point - built-in NQ assumption"}},
        ResolveCase{"contractMonthTwoDigitYear", "esh25", P::Futures, M::Contract, {},
                    {50, "built_in", "50 per point - built-in ES assumption"}},
        ResolveCase{"contractMonthAfterABlank", "MNQ 03-25", P::Futures, M::Contract, {},
                    {2, "built_in", "2 per point - built-in MNQ assumption"}},
        ResolveCase{"contractMonthWithSlash", "/M6EZ4", P::Futures, M::Contract, {},
                    {12500, "built_in", "12500 per point - built-in M6E assumption"}},
        ResolveCase{"contractMonthOfOwnRoot", "FDAXH5", P::Futures, M::Contract, {assumption("FDAX", 25)},
                    {25, "user", "25 per point - user-entered FDAX assumption"}},
        ResolveCase{"unknownRoot", "XYZH5", P::Futures, M::Contract, {},
                    {1, "fallback", "Using fallback x1 multiplier"}},
        ResolveCase{"notAMonthCode", "ESA5", P::Futures, M::Contract, {},
                    {1, "fallback", "Using fallback x1 multiplier"}},
        ResolveCase{"threeYearDigits", "ESH225", P::Futures, M::Contract, {},
                    {1, "fallback", "Using fallback x1 multiplier"}},
        ResolveCase{"contractMonthAssumption",
                    "NQZ5",
                    P::Futures,
                    M::Contract,
                    {assumption("nqz5 ", 20)},
                    {20, "user", "20 per point - user-entered NQZ5 assumption"}},
        ResolveCase{"userPerTick",
                    "NQ",
                    P::Futures,
                    M::Contract,
                    {assumption("NQ", 25, "  per tick ")},
                    {25, "user", "25 per tick - user-entered NQ assumption"}},
        ResolveCase{"blankUnit",
                    "NQ",
                    P::Futures,
                    M::Contract,
                    {assumption("NQ", 25, "   ")},
                    {25, "user", "25 per point - user-entered NQ assumption"}},
        ResolveCase{"archivedIgnored",
                    "NQ",
                    P::Futures,
                    M::Contract,
                    {assumption("NQ", 25, "per tick", true)},
                    {20, "built_in", "20 per point - built-in NQ assumption"}},
        ResolveCase{"unusableMultipliersSkipped",
                    "NQ",
                    P::Futures,
                    M::Contract,
                    {assumption("NQ", 0), assumption("NQ", kNaN), assumption("NQ", -3), assumption("NQ", 22)},
                    {22, "user", "22 per point - user-entered NQ assumption"}},
        ResolveCase{"capitalBasedFutures",
                    "NQ",
                    P::Futures,
                    M::Usd,
                    {assumption("NQ", 25)},
                    {1, "fixed", "Capital-based sizing - no contract multiplier applied"}},
        ResolveCase{"capitalBasedForex",
                    "EURUSD",
                    P::Forex,
                    M::Usd,
                    {},
                    {1, "fixed", "Capital-based sizing - no contract multiplier applied"}},
        ResolveCase{"option",
                    "AAPL",
                    P::Option,
                    M::Contract,
                    {},
                    {100, "built_in", "100 shares per contract - built-in options convention"}},
        ResolveCase{"forex",
                    "EURUSD",
                    P::Forex,
                    M::Lot,
                    {},
                    {100000, "built_in", "100,000 units per lot - standard lot convention"}},
        ResolveCase{"silver",
                    "XAGUSD",
                    P::Metal,
                    M::Lot,
                    {},
                    {5000, "built_in", "5,000 oz per lot - built-in silver convention"}},
        ResolveCase{"silverWord",
                    "silver",
                    P::Metal,
                    M::Lot,
                    {},
                    {5000, "built_in", "5,000 oz per lot - built-in silver convention"}},
        ResolveCase{"gold",
                    "XAUUSD",
                    P::Metal,
                    M::Lot,
                    {},
                    {100, "built_in", "100 oz per lot - built-in gold convention"}},
        ResolveCase{
            "cfdDefault",
            "DAX",
            P::Cfd,
            M::Unit,
            {},
            {1, "fixed", "1 per unit - CFD default; add a custom assumption if your contract differs"}},
        ResolveCase{"cfdUser",
                    "DAX",
                    P::Cfd,
                    M::Unit,
                    {assumption("DAX", 25, "EUR per point")},
                    {25, "user", "25 EUR per point - user-entered DAX assumption"}},
        ResolveCase{"stockIgnoresAssumptions",
                    "AAPL",
                    P::Stock,
                    M::Unit,
                    {assumption("AAPL", 3)},
                    {1, "fixed", "1 per unit"}},
        ResolveCase{"crypto", "BTC", P::Crypto, M::Unit, {}, {1, "fixed", "1 per unit"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Instruments, DefaultModesAndSizeSteps)
{
    // Pairs a profile with the mode a new trade starts in. Unit is the default of none of these
    // seven, so stocks, crypto and CFDs begin with sizing by capital.
    const std::pair<P, M> modes[] = {{P::Forex, M::Lot},        {P::Metal, M::Lot}, {P::Option, M::Contract},
                                     {P::Futures, M::Contract}, {P::Stock, M::Usd}, {P::Crypto, M::Usd},
                                     {P::Cfd, M::Usd}};
    for (const auto& [profile, mode] : modes) {
        // The profile's name is added to the failure text, since the loop would otherwise not show
        // which pair failed.
        EXPECT_EQ(defaultPositionMode(profile), mode) << toString(profile);
    }
    // For contracts the mode decides the step: it is a whole contract even for crypto.
    EXPECT_EQ(sizeStep(M::Contract, P::Crypto), 1);
    // In Unit mode the profile matters as well. Crypto may be split to a millionth, while the
    // stock below moves in whole shares.
    EXPECT_EQ(sizeStep(M::Unit, P::Crypto), 0.000001);
    EXPECT_EQ(sizeStep(M::Unit, P::Stock), 1);
    EXPECT_EQ(sizeStep(M::Lot, P::Forex), 0.01);
    EXPECT_EQ(sizeStep(M::Usd, P::Stock), 0.01);
}

TEST(Instruments, BuiltInTableHasItsThirtyFiveRoots)
{
    // Pins the table's size, so adding or removing a root means changing this number and the
    // test's name on purpose.
    EXPECT_EQ(builtInFuturesMultipliers().size(), 35u);
    // The lookup ignores case. An empty optional is unequal to a number, so a missing root fails
    // the comparison without being dereferenced.
    EXPECT_EQ(builtInFuturesMultiplier("zl"), 600);
    EXPECT_EQ(builtInFuturesMultiplier("M6E"), 12500);
    // The table lookup takes roots alone. Stripping the month from a symbol such as ESH6 belongs
    // to resolveContractAssumption, which is why there is no value here.
    EXPECT_FALSE(builtInFuturesMultiplier("ESH6").has_value());
    EXPECT_FALSE(builtInFuturesMultiplier("").has_value());
}

} // namespace
} // namespace qm
