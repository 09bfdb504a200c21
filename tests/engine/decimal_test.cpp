/*
 * Pins down decimal arithmetic with worked numbers: how doubles and text enter, how results round
 * to 20 significant digits or to a given place, and how they leave as text or as a double.
 * Operands come from two short helpers, one for text and one for doubles, and many results are
 * compared as plain strings so that a wrong last digit shows. Non-finite values, ordering and
 * rejected text have tests of their own. The tests share no state and can run in any order.
 */
#include "engine/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm {
namespace {

// For text that is known to parse; the result is dereferenced unchecked. Tests of rejected text
// call Decimal::parse themselves.
Decimal d(const char* text)
{
    return *Decimal::parse(text);
}
Decimal n(double v)
{
    return Decimal::fromDouble(v);
}

TEST(Decimal, DoublesEnterAsTheirShortestText)
{
    struct Case {
        double value;
        std::string plain;
    };
    // The last row is the smallest positive double: 323 zeros after the point, then the 5, with no
    // exponent in the plain form.
    const Case cases[] = {
        {1.1, "1.1"},
        {0.1, "0.1"},
        {1.095, "1.095"},
        {18000, "18000"},
        {-0.000001, "-0.000001"},
        {12500000, "12500000"},
        {1e21, "1000000000000000000000"},
        {0.30000000000000004, "0.30000000000000004"},
        {5e-324, "0." + std::string(323, '0') + "5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(n(c.value).toPlainString(), c.plain) << c.value;
        // The way back must give the identical double, not just a close one, hence EXPECT_EQ.
        EXPECT_EQ(n(c.value).toDouble(), c.value);
    }
}

TEST(Decimal, ArithmeticIsExactInBaseTen)
{
    struct Case {
        Decimal result;
        std::string expected;
    };
    // Results keep 20 significant digits, with halves going away from zero. 1 - 1e-30 is thirty
    // nines after the point and rounds back to 1. The square of twenty nines has 40 digits ending
    // in 1; the last 20 are rounded off and written as zeros.
    const Case cases[] = {
        {n(0.1) + n(0.2), "0.3"},
        {n(1.1) - n(1.095), "0.005"},
        {(n(1.1) - n(1.095)) * n(100000), "500"},
        {n(1) / n(3), "0.33333333333333333333"},
        {n(2) / n(3), "0.66666666666666666667"},
        {n(-2) / n(3), "-0.66666666666666666667"},
        {d("12345678901234567890") + d("5"), "12345678901234567895"},
        {d("12345678901234567890") + d("0.5"), "12345678901234567891"},   // 21st digit 5: away
        {d("-12345678901234567890") - d("0.5"), "-12345678901234567891"}, // from zero both ways
        {d("12345678901234567890") + d("0.49999"), "12345678901234567890"},
        {d("99999999999999999999") + d("1"), "100000000000000000000"},
        {d("1") - d("1e-30"), "1"},
        {d("1e30") + d("1e-30"), "1" + std::string(30, '0')},
        {d("99999999999999999999") * d("99999999999999999999"), "9999999999999999999800000000000000000000"},
        {n(100) / n(0.005), "20000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.toPlainString(), c.expected);
    }
}

TEST(Decimal, RoundingModes)
{
    struct Case {
        const char* value;
        int places;
        Rounding mode;
        const char* expected;
    };
    // HalfCeiling differs from HalfAwayFromZero only on negative ties: -2.5 gives -2, while -2.51
    // is no tie and gives -3. Floor moves down however small the remainder, so -1e-30 becomes
    // -0.000001 at six places. Negative places round left of the point: -2 rounds to hundreds.
    const Case cases[] = {
        {"2.5", 0, Rounding::HalfAwayFromZero, "3"},
        {"-2.5", 0, Rounding::HalfAwayFromZero, "-3"},
        {"-2.5", 0, Rounding::HalfCeiling, "-2"},
        {"2.5", 0, Rounding::HalfCeiling, "3"},
        {"-2.51", 0, Rounding::HalfCeiling, "-3"},
        {"-2.1", 0, Rounding::Floor, "-3"},
        {"2.9", 0, Rounding::Floor, "2"},
        {"0.0000005", 6, Rounding::HalfAwayFromZero, "0.000001"},
        {"0.00000049", 6, Rounding::HalfAwayFromZero, "0"},
        {"1e-30", 6, Rounding::Floor, "0"},
        {"-1e-30", 6, Rounding::Floor, "-0.000001"},
        {"1234.5", -2, Rounding::HalfAwayFromZero, "1200"},
        {"99.9999996", 6, Rounding::HalfAwayFromZero, "100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d(c.value).roundToPlaces(c.places, c.mode).toPlainString(), c.expected)
            << c.value << " to " << c.places;
    }
    EXPECT_EQ(d("100.004").wholeCents().toPlainString(), "10000");
    // 100.005 is 10000.5 cents, a tie, so it goes up to 10001; its negative under HalfCeiling goes
    // up to -10000.
    EXPECT_EQ(d("100.005").wholeCents().toPlainString(), "10001");
    EXPECT_EQ(d("-100.005").wholeCents(Rounding::HalfCeiling).toPlainString(), "-10000");
    EXPECT_EQ(d("-0.5").floor().toPlainString(), "-1");
    EXPECT_EQ(d("7").floor().toPlainString(), "7");
}

TEST(Decimal, NonFiniteValuesStayNonFiniteAndLeaveAsNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A nonzero value over zero is infinite, which is neither NaN nor finite; zero over zero is
    // NaN.
    EXPECT_TRUE((n(1) / n(0)).isNaN() == false);
    EXPECT_FALSE((n(1) / n(0)).isFinite());
    EXPECT_TRUE((n(0) / n(0)).isNaN());
    EXPECT_TRUE((n(inf) - n(inf)).isNaN());
    EXPECT_TRUE((n(inf) * n(0)).isNaN());
    EXPECT_TRUE((n(std::nan("")) + n(1)).isNaN());
    EXPECT_EQ((n(5) / n(inf)).toPlainString(), "0");
    EXPECT_EQ(n(-inf).toPlainString(), "-Infinity");
    EXPECT_FALSE((n(1) / n(0)).toRoundedDouble().has_value());
    // The product 1e600 is an ordinary finite Decimal but lies beyond the largest double, about
    // 1.8e308, so it has no double to leave as.
    EXPECT_FALSE((n(1e300) * n(1e300)).toRoundedDouble().has_value()); // finite here, not as a double
    EXPECT_EQ((n(1e300) * n(1e-300)).toRoundedDouble(), 1.0);
}

TEST(Decimal, ComparisonIsExactAndNaNIsUnordered)
{
    EXPECT_TRUE(d("1.10") == n(1.1));
    // The right side is exactly 1.999999, so 1.9999995 passes and 1.99999 in the next check falls
    // short.
    EXPECT_TRUE(n(1.9999995) >= n(2) - n(0.000001));
    EXPECT_TRUE(n(1.99999) < n(2) - n(0.000001));
    // As doubles both sides would be the same -3; only the full decimal digits tell them apart.
    EXPECT_TRUE(d("-3") < d("-2.9999999999999999999"));
    EXPECT_TRUE(d("1e-40") > Decimal{});
    EXPECT_TRUE(Decimal::infinity(true) < d("-1e300"));
    EXPECT_FALSE(Decimal::nan() == Decimal::nan());
    EXPECT_FALSE(Decimal::nan() < n(1) || Decimal::nan() >= n(1));
}

TEST(Decimal, OutputsAreRoundedToSixPlacesWithoutNegativeZero)
{
    EXPECT_EQ((n(500) / n(3)).toRoundedDouble(), 166.666667);
    EXPECT_EQ(n(-0.0000004).toRoundedDouble(), 0.0);
    // The comparison above cannot see the sign, because 0.0 equals -0.0; signbit can.
    EXPECT_FALSE(std::signbit(*n(-0.0000004).toRoundedDouble()));
    EXPECT_EQ(n(1.0000005).toRoundedDouble(), 1.000001);
}

TEST(Decimal, ParseReadsNumberTextAndRejectsTheRest)
{
    EXPECT_EQ(d(" -0012.5000 ").toPlainString(), "-12.5");
    EXPECT_EQ(d(".5e1").toPlainString(), "5");
    // Text is held to 20 digits as well: the 21st digit here is a 5 and rounds the one before it
    // up.
    EXPECT_EQ(d("123456789012345678905").toPlainString(), "123456789012345678910");
    EXPECT_TRUE(d("Infinity") > d("1e300"));
    for (const char* bad : {"", "abc", "1.2.3", "1e", "--1", "1x"}) {
        EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace qm
