/*
 * Checks the figures computed for a trade, the fitting of a suggested size to a risk cap, and the
 * two threshold checks on risk and reward. Most cases sit in one table: entry() builds the input,
 * math() the expected result, and a single parameterised test compares the two as whole values.
 * The remaining tests call their functions directly, because they probe limits such as the step
 * count, rounding to cents and the ratio's tolerance.
 */
#include "engine/size_fit.h"
#include "engine/trade_math.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace qm {

// GoogleTest finds this printer through the namespace of its argument, so it has to stay in qm and
// outside the unnamed namespace; otherwise a failure would not use it. The stream shows six
// significant digits by default, so two figures that differ further down can print alike.
void PrintTo(const TradeMath& m, std::ostream* os)
{
    const auto opt = [](const std::optional<double>& v) {
        return v ? std::to_string(*v) : std::string("null");
    };
    *os << "{units " << m.units << ", notional " << m.notionalValue << ", margin " << m.marginRequired
        << ", effLev " << m.effectiveLeverage << ", risk " << m.plannedRisk << ", reward " << m.plannedReward
        << ", rr " << m.plannedRR << ", pnl " << opt(m.pnl) << ", r " << opt(m.rMultiple) << ", riskPct "
        << opt(m.riskPct) << ", cap " << m.maxRiskDollars << ", suggested " << m.suggestedPositionInput
        << "}";
}

namespace {

using P = InstrumentProfile;
using M = PositionMode;
using D = Direction;
constexpr std::nullopt_t none = std::nullopt;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct MathCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    TradeMathInput input;
    TradeMath expected;
};

// The three optional prices run stop, target, exit, and none leaves one out. Numbers in the wrong
// order still compile, so check a new row against this list.
TradeMathInput entry(std::string symbol, P profile, M mode, D direction, double entryPrice,
                     std::optional<double> stop, std::optional<double> target, std::optional<double> exit,
                     double size, std::optional<double> account, std::optional<double> riskPercent,
                     double leverage = 1)
{
    TradeMathInput in;
    in.symbol = std::move(symbol);
    in.profile = profile;
    in.mode = mode;
    in.direction = direction;
    in.entryPrice = entryPrice;
    in.stopLoss = stop;
    in.takeProfit = target;
    in.exitPrice = exit;
    in.positionInput = size;
    in.accountSize = account;
    in.riskPercent = riskPercent;
    in.leverage = leverage;
    return in;
}

//                 units  notional margin effLev risk  reward rr   pnl   r     riskPct cap  suggested
TradeMath math(double units, double notional, double margin, double effLev, double risk, double reward,
               double rr, std::optional<double> pnl, std::optional<double> r, std::optional<double> riskPct,
               double cap, double suggested)
{
    // Fills the struct by position. Reordering its members would silently put these figures under
    // other names, since neighbouring ones share a type.
    return {units, notional, margin, effLev, risk, reward, rr, pnl, r, riskPct, cap, suggested};
}

class TradeMathExamples : public testing::TestWithParam<MathCase>
{
};

TEST_P(TradeMathExamples, ComputeEveryFigure)
{
    // Compares without a tolerance, so expected figures must be written as the engine rounds them:
    // 3250.025 / 10000 appears as 0.325003.
    EXPECT_EQ(computeTradeMath(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TradeMathExamples,
    testing::Values(
        // 1.1 - 1.095 is 0.005 exactly here, not 0.004999999999999893.
        MathCase{"eurusdLot",
                 entry("EURUSD", P::Forex, M::Lot, D::Long, 1.1, 1.095, 1.11, 1.105, 1, 10000, 1),
                 math(100000, 110000, 110000, 11, 500, 1000, 2, 500, 1, 5, 100, 0.2)},
        MathCase{"nqShort",
                 entry("NQ", P::Futures, M::Contract, D::Short, 18000, 18010, 17970, 17995, 2, 50000, 1),
                 math(40, 720000, 720000, 14.4, 400, 1200, 3, 200, 0.5, 0.8, 500, 2)},
        MathCase{"halfContractRoundsToZero",
                 entry("NQ", P::Futures, M::Contract, D::Long, 18000, 17990, none, none, 1, 10000, 1),
                 math(20, 360000, 360000, 36, 200, 0, 0, none, none, 2, 100, 0)},
        MathCase{"stockCapital",
                 entry("AAPL", P::Stock, M::Usd, D::Long, 100, 98, none, none, 5000, 10000, 1),
                 math(50, 5000, 5000, 0.5, 100, 0, 0, none, none, 1, 100, 5000)},
        MathCase{"stockCapitalLeverage5",
                 entry("AAPL", P::Stock, M::Usd, D::Long, 100, 98, none, none, 1000, 10000, 1, 5),
                 math(50, 5000, 1000, 0.5, 100, 0, 0, none, none, 1, 100, 1000)},
        MathCase{"cryptoUnitStep",
                 entry("BTC", P::Crypto, M::Unit, D::Long, 65000.5, 64000, none, none, 0.05, 10000, 1),
                 math(0.05, 3250.025, 3250.025, 0.325003, 50.025, 0, 0, none, none, 0.50025, 100, 0.09995)},
        MathCase{"noStop", entry("NQ", P::Futures, M::Contract, D::Long, 100, none, 110, none, 1, 10000, 1),
                 math(20, 2000, 2000, 0.2, 0, 200, 0, none, none, none, 100, 0)},
        MathCase{"stopOnWrongSide",
                 entry("NQ", P::Futures, M::Contract, D::Long, 100, 101, 110, 105, 1, 10000, 1),
                 math(20, 2000, 2000, 0.2, 0, 200, 0, 100, none, none, 100, 0)},
        MathCase{"exitWithoutStop",
                 entry("NQ", P::Futures, M::Contract, D::Short, 100, none, none, 90, 1, none, none),
                 math(20, 2000, 2000, 0, 0, 0, 0, 200, none, none, 0, 0)},
        MathCase{"losingShortHasNegativeR",
                 entry("NQ", P::Futures, M::Contract, D::Short, 100, 102, none, 103, 1, none, none),
                 math(20, 2000, 2000, 0, 40, 0, 0, -60, -1.5, none, 0, 0)},
        MathCase{"entryZero", entry("NQ", P::Futures, M::Contract, D::Long, 0, 95, 110, 105, 1, 10000, 1),
                 math(0, 0, 0, 0, 0, 0, 0, none, none, none, 100, 0)},
        MathCase{"entryNotANumber",
                 entry("NQ", P::Futures, M::Contract, D::Long, kNaN, 95, 110, 105, 1, 10000, 1),
                 math(0, 0, 0, 0, 0, 0, 0, none, none, none, 100, 0)},
        MathCase{"sizeZero", entry("NQ", P::Futures, M::Contract, D::Long, 100, 95, 110, 105, 0, 10000, 1),
                 math(0, 0, 0, 0, 0, 0, 0, none, none, none, 100, 1)},
        MathCase{"leverageZeroCountsAsOne",
                 entry("X", P::Stock, M::Usd, D::Long, 100, none, none, none, 1000, none, none, 0),
                 math(10, 1000, 1000, 0, 0, 0, 0, none, none, none, 0, 0)},
        MathCase{"leverageBlankCountsAsOne",
                 entry("X", P::Stock, M::Usd, D::Long, 100, none, none, none, 1000, none, none, kNaN),
                 math(10, 1000, 1000, 0, 0, 0, 0, none, none, none, 0, 0)},
        MathCase{"leverageClampedTo200",
                 entry("X", P::Stock, M::Usd, D::Long, 100, none, none, none, 1000, none, none, 500),
                 math(2000, 200000, 1000, 0, 0, 0, 0, none, none, none, 0, 0)},
        MathCase{"leverageDividesMargin",
                 entry("NQ", P::Futures, M::Contract, D::Long, 100, none, none, none, 1, none, none, 4),
                 math(20, 2000, 500, 0, 0, 0, 0, none, none, none, 0, 0)},
        MathCase{"accountZeroCountsAsNone",
                 entry("NQ", P::Futures, M::Contract, D::Long, 100, 95, none, none, 1, 0, 1),
                 math(20, 2000, 2000, 0, 100, 0, 0, none, none, none, 0, 0)},
        MathCase{"repeatingQuotientsRoundToSixPlaces",
                 entry("X", P::Stock, M::Unit, D::Long, 3, 2, 7, 6, 1, 300, 1),
                 math(1, 3, 3, 0.01, 1, 4, 4, 3, 3, 0.333333, 3, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// The stop is 5 points away, so the risk is five times the multiplier in force: 125 with the
// user's 25, 100 with an override of 20. An override of 0 falls back to the user's assumption, not
// to the 20 that the table's NQ cases get without one.
TEST(TradeMath, MultiplierOverrideReplacesTheResolvedOne)
{
    TradeMathInput in = entry("NQ", P::Futures, M::Contract, D::Long, 100, 95, none, none, 1, none, none);
    InstrumentAssumption nq25;
    nq25.symbol = "NQ";
    nq25.multiplier = 25;
    // The span only refers to nq25, which must outlive every use of the input.
    in.userAssumptions = std::span(&nq25, 1);
    EXPECT_EQ(computeTradeMath(in).plannedRisk, 125);
    in.multiplierOverride = 20;
    EXPECT_EQ(computeTradeMath(in).plannedRisk, 100);
    in.multiplierOverride = 0; // not a usable override
    EXPECT_EQ(computeTradeMath(in).plannedRisk, 125);
}

// A size over the cap is lowered one step at a time, at most eight times: 0.2 - 8 * 0.01 = 0.12,
// returned although the risk is still too high. At 625 per unit, 0.2 risks 125 and four steps
// reach 0.16, which risks exactly 100 and fits. From 0.02 the size runs out after two steps.
TEST(TradeMath, SizeFitStopsAfterEightSteps)
{
    const Decimal step = Decimal::fromDouble(0.01);
    // The cap is in cents while the callbacks return whole money units, so 10000 here faces a risk
    // of 101 or 100.
    const Decimal capCents = Decimal::fromInt(10000);
    const auto alwaysOver = [](const Decimal&) { return Decimal::fromInt(101); };
    EXPECT_EQ(fitSizeToCap(Decimal::fromDouble(0.2), step, capCents, alwaysOver), Decimal::fromDouble(0.12));
    const auto perStep = [&](const Decimal& c) {
        return c * Decimal::fromInt(625);
    }; // fits from 0.16 (risk 100)
    EXPECT_EQ(fitSizeToCap(Decimal::fromDouble(0.2), step, capCents, perStep), Decimal::fromDouble(0.16));
    EXPECT_EQ(fitSizeToCap(Decimal::fromDouble(0.02), step, capCents, alwaysOver), Decimal{});
}

// Both sides are rounded to cents first: 100.004 becomes 10000 and fits a cap of 100, while
// 100.006 becomes 10001 and does not. Equal amounts are within the budget.
TEST(TradeMath, RiskBudgetComparesWholeCents)
{
    struct Case {
        double risk;
        double cap;
        bool within;
    };
    for (const Case c : {Case{100.004, 100, true}, Case{100.006, 100, false}, Case{100.01, 100, false},
                         Case{100.005, 100.01, true}, Case{0, 0, true}}) {
        EXPECT_EQ(withinRiskBudget(c.risk, c.cap), c.within) << c.risk << " vs " << c.cap;
    }
}

// A ratio short by exactly a millionth still passes, as 1.999999 does against 2; 1.99999 falls
// short by ten times that. NaN never meets a minimum.
TEST(TradeMath, MinimumRRHasAMillionthTolerance)
{
    struct Case {
        double rr;
        double minimum;
        bool meets;
    };
    for (const Case c : {Case{1.9999995, 2, true}, Case{1.999999, 2, true}, Case{1.99999, 2, false},
                         Case{0, 0, true}, Case{kNaN, 2, false}}) {
        EXPECT_EQ(meetsMinimumRR(c.rr, c.minimum), c.meets) << c.rr << " vs " << c.minimum;
    }
}

} // namespace
} // namespace qm
