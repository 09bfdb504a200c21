/*
 * Pins both directions between doubles and text: jsNumber must give JavaScript's spelling, and
 * parseJsonNumber must take JSON's number grammar and nothing looser.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace {

struct NumberCase {
    double value;
    const char* text;
};

TEST(NumberText, WritesNumbersAsJavaScriptDoes)
{
    // The neighbours mark where the notation changes: 1e20 is written out in full but 1e21 gets an
    // exponent, and 0.000001 stays decimal but 1e-7 does not. Negative zero loses its sign.
    const NumberCase cases[] = {
        {500, "500"},
        {0.2, "0.2"},
        {12500000, "12500000"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-10, "1.5e-10"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1234.5, "-1234.5"},
        {1.1, "1.1"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {2.5e21, "2.5e+21"},
        {-3e-7, "-3e-7"},
        {100.004, "100.004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jsNumber(c.value), c.text) << c.text;
    }
    EXPECT_EQ(jsNumber(std::nan("")), "NaN");
    EXPECT_EQ(jsNumber(-HUGE_VAL), "-Infinity");
}

TEST(NumberText, ReadsOnlyJsonNumbers)
{
    EXPECT_EQ(parseJsonNumber("500"), 500.0);
    EXPECT_EQ(parseJsonNumber(" -0.25 "), -0.25);
    EXPECT_EQ(parseJsonNumber("1e3"), 1000.0);
    // A number out of range is still valid JSON, so it becomes infinity, or zero when too small,
    // instead of being refused.
    EXPECT_EQ(parseJsonNumber("1e400"), HUGE_VAL);
    EXPECT_EQ(parseJsonNumber("1e-400"), 0.0);
    for (const char* bad : {"", "abc", "01", "1.", ".5", "+1", "1e", "NaN", "inf", "0x10", "1,5"}) {
        EXPECT_FALSE(parseJsonNumber(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace qm
