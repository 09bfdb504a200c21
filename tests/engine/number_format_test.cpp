/*
 * Checks that plainNumber writes doubles as plain decimal digits, even for 1e21, with just enough
 * digits to tell neighbouring values apart.
 */
#include "engine/number_format.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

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
