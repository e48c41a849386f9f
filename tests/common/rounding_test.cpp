// Rounding and sine without the maths library agree with the library's.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/rounding.h"

namespace qm {
namespace {

TEST(Rounding, HalvesGoAwayFromZeroAsLround) {
    // 0.49999999999999994 is the largest double below 0.5: adding 0.5 gives exactly 1.0 in double
    // arithmetic, so truncating that sum would yield 1 where lround yields 0.
    const double values[] = {0.0,  0.49999999999999994, 0.5,  1.5,   2.5,  2.4999, -0.5, -1.5,
                             -2.5, -0.49999999999999994, 7.0,  39.5,  -39.5, 1e9 + 0.5, 123.456, -0.0};
    for (double v : values) EXPECT_EQ(RoundToLong(v), std::lround(v)) << v;
    // Percentages of j in n, with true halves among them: 1 of 8 is 12.5 and becomes 13.
    for (int n = 1; n <= 400; ++n)
        for (int j = 0; j <= n; ++j) ASSERT_EQ(RoundToLong(j * 100.0 / n), std::lround(j * 100.0 / n)) << j << "/" << n;
}

TEST(Rounding, SineAndCosineAsTheLibrary) {
    // From -2 pi to 4 pi in steps of pi/400, so multiples of 200 hit the quarter turns exactly.
    for (int i = -800; i <= 1600; ++i) {
        const double x = i * std::numbers::pi / 400;
        ASSERT_NEAR(Sine(x), std::sin(x), 1e-13) << x;
        ASSERT_NEAR(Cosine(x), std::cos(x), 1e-13) << x;
    }
}

}  // namespace
}  // namespace qm
