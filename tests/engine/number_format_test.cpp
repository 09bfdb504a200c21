#include "engine/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

TEST(NumberFormat, FixedDecimalsFollowsTheExactBinaryValue)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00"},
        {2, "2.00"},
        {1.01, "1.01"},
        {1.005, "1.00"}, // 1.00499999...
        {0.005, "0.01"},
        {1.255, "1.25"},
        {0.125, "0.13"},
        {2.675, "2.67"},
        {-0.125, "-0.13"},
        {-0.001, "-0.00"},
        {123456.789, "123456.79"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {1e21, "1e+21"},
        {5e-324, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixedDecimals(c.value, 2), c.text) << c.value;
    }
    EXPECT_EQ(fixedDecimals(0.5, 0), "1");
    EXPECT_EQ(fixedDecimals(1e20, 2), "100000000000000000000.00");
}

TEST(NumberFormat, PlainNumberIsShortestWithoutExponent)
{
    EXPECT_EQ(plainNumber(0.5), "0.5");
    EXPECT_EQ(plainNumber(12500000), "12500000");
    EXPECT_EQ(plainNumber(1e-7), "0.0000001");
    EXPECT_EQ(plainNumber(1e21), "1000000000000000000000");
    EXPECT_EQ(plainNumber(-2.5), "-2.5");
    EXPECT_EQ(plainNumber(0.1 + 0.2), "0.30000000000000004");
}

} // namespace
} // namespace qm
