/*
 * Checks that rounding to cents gives the same result, bit for bit, as scaling by 100, rounding
 * with the standard library and scaling back, first on chosen edge values and then on random ones.
 */
#include "engine/cents.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace qm {
namespace {

// The same bits as the library's rounding, zeros' signs and not-a-number included.
void expectLibraryRounding(double v)
{
    const double want = std::round(v * 100) / 100;
    const double got = roundToCents(v);
    // Different bit patterns can all mean not-a-number, so only the kind is compared.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << v;
        return;
    }
    // Plain equality would accept 0.0 for the -0.0 that -0.004 rounds to.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << std::hexfloat << v;
}

TEST(RoundToCents, AgreesWithTheLibraryAtTheEdges)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Near 4.5e13 the scaled value reaches 2^52, beyond which doubles hold no fractions; 1.7e308
    // overflows when scaled.
    for (const double v : {0.0, -0.0, 0.005, -0.005, 0.015, -0.015, 1.005, 2.675, -2.675, 0.0049999999999999, -0.004,
                           0.49999999999999994, 12345.675, -99999.995, 1e13 + 0.005, 4.5e13, -4.5e13, 4.5035996273704e13,
                           4.6e13, 1e300, -1e300, 1.7e308, inf, -inf, std::nan(""), 5e-324, -5e-324}) {
        expectLibraryRounding(v);
    }
}

TEST(RoundToCents, AgreesWithTheLibraryOnRandomValues)
{
    // A fixed seed repeats the same values in each run.
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> money(-1e7, 1e7);
    std::uniform_int_distribution<std::int64_t> halves(-2'000'000'000, 2'000'000'000);
    for (int i = 0; i < 200'000; ++i) {
        expectLibraryRounding(money(random));
        expectLibraryRounding(static_cast<double>(halves(random)) / 1000); // exact thousandths: many ties
        expectLibraryRounding(std::bit_cast<double>(random()));             // any bit pattern
    }
}

} // namespace
} // namespace qm
