/*
 * Checks how loosely typed values become numbers, text and flags, and how a trade input's fields
 * are reached by name; the tables label a failing row with the value's own text form.
 */
#include "engine/trade_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace {

// Null counts as 0, but a missing value and empty or blank text give NaN, unlike JavaScript's
// Number(""). Too large a number becomes infinity, too small a one 0.
TEST(LooseValues, NumbersAsJavaScriptReadsThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Loose value;
        double number; // NaN: not a number
    };
    const Case cases[] = {
        {5.5, 5.5},     {"12.5", 12.5}, {" -1e3 ", -1000}, {"+5", 5},         {".5", 0.5},
        {nullptr, 0},   {true, 1},      {false, 0},        {"Infinity", inf}, {"-Infinity", -inf},
        {"1e400", inf}, {"1e-400", 0},  {Loose(), NAN},    {"", NAN},         {"   ", NAN},
        {"abc", NAN},   {"inf", NAN},   {"nan", NAN},      {"12abc", NAN},    {"1,5", NAN},
    };
    for (const auto& c : cases) {
        const double got = looseNumber(c.value);
        // NaN never equals itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(got)) << looseText(c.value).value_or("(missing)");
        } else {
            EXPECT_EQ(got, c.number) << looseText(c.value).value_or("(null)");
        }
    }
}

TEST(LooseValues, TextAndFlags)
{
    EXPECT_EQ(looseText(5.0), "5");
    EXPECT_EQ(looseText(0.1), "0.1");
    EXPECT_EQ(looseText(true), "true");
    EXPECT_EQ(looseText(" as is "), " as is ");
    EXPECT_EQ(looseText(nullptr), std::nullopt);
    EXPECT_EQ(looseText(Loose()), std::nullopt);

    const std::pair<Loose, bool> flags[] = {{true, true},     {false, false},   {1, true},      {0, false},
                                            {"yes", true},    {"FALSE", false}, {" 0 ", false}, {"", false},
                                            {nullptr, false}, {Loose(), false}};
    for (const auto& [value, flag] : flags) {
        EXPECT_EQ(looseFlag(value), flag) << looseText(value).value_or("(none)");
    }
    // The second argument is the answer for a missing value; without it the answer is false.
    EXPECT_TRUE(looseFlag(Loose(), true));
}

// The returned pointers lead into the input itself, so writing through them sets the field. List
// fields have their own lookup, and looseField gives null for them.
TEST(LooseValues, FieldsByName)
{
    TradeInput in;
    ASSERT_NE(looseField(in, "entryPrice"), nullptr);
    *looseField(in, "entryPrice") = "101.5";
    *looseField(in, "pnlOverride") = 20;
    EXPECT_EQ(in.entryPrice, Loose("101.5"));
    EXPECT_EQ(in.pnlOverride, Loose(20));
    ASSERT_NE(looseListField(in, "mistakeTags"), nullptr);
    EXPECT_EQ(looseField(in, "mistakeTags"), nullptr);
    EXPECT_EQ(looseField(in, "market"), nullptr);
    EXPECT_EQ(looseField(in, "calculatedUnits"), nullptr); // derived, never an input
}

} // namespace
} // namespace qm
