#include "po/po32_fastmath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

// The checked-in tables must hold the correctly rounded values of their definitions.
TEST(Po32Tables, HoldTheirDefinitionsRoundedToFloat) {
    for (int k = 0; k < PO32_EXP2_TABLE_SIZE; k++) {
        ASSERT_EQ(po32_exp2_frac_table[k], static_cast<float>(std::exp2(k / 1024.0))) << k;
        ASSERT_EQ(po32_log2_frac_table[k], static_cast<float>(std::log2(1.0 + k / 1024.0))) << k;
    }
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < PO32_SINE_TABLE_SIZE; k++) {
        ASSERT_NEAR(po32_sine_table[k], std::sin(2.0 * pi * k / 2048.0), 1e-7) << k;
    }
    EXPECT_EQ(po32_sine_table[0], 0.0f);
    EXPECT_EQ(po32_sine_table[512], 1.0f);
    EXPECT_EQ(po32_sine_table[1024], 0.0f);
    EXPECT_EQ(po32_sine_table[1536], -1.0f);
}

TEST(Po32FastMath, Exp2FollowsExp2AcrossItsRange) {
    for (float x = -125.9f; x < 127.0f; x += 0.0137f) {
        double exact = std::exp2(static_cast<double>(x));
        ASSERT_NEAR(po32_fast_exp2(x) / exact, 1.0, 2e-6) << x;
    }
    // Whole numbers are exact, and the top segment (k = 1023) ends at the next power of two.
    EXPECT_EQ(po32_fast_exp2(0.0f), 1.0f);
    EXPECT_EQ(po32_fast_exp2(-126.0f), FLT_MIN);
    EXPECT_EQ(po32_fast_exp2(5.0f), 32.0f);
    EXPECT_NEAR(po32_fast_exp2(std::nextafter(1.0f, 0.0f)), 2.0f, 1e-6f);
}

TEST(Po32FastMath, Exp2SaturatesAndRefusesNaN) {
    EXPECT_EQ(po32_fast_exp2(-126.001f), 0.0f);
    EXPECT_EQ(po32_fast_exp2(-1e30f), 0.0f);
    EXPECT_EQ(po32_fast_exp2(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(po32_fast_exp2(127.001f), FLT_MAX);
    EXPECT_EQ(po32_fast_exp2(std::numeric_limits<float>::infinity()), FLT_MAX);
    EXPECT_EQ(po32_fast_exp2(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_TRUE(std::isfinite(po32_fast_exp2(127.0f)));
}

// Just below zero, x - floor(x) rounds up to exactly 1: the answer is 2^0, and the table must
// not be read past its end (the address sanitizer build would report that).
TEST(Po32FastMath, Exp2JustBelowZeroIsOne) {
    const float cases[] = {-1e-9f, -2.9802322e-8f /* -2^-25 */, -1e-30f,
                           -std::numeric_limits<float>::denorm_min()};
    for (float x : cases) EXPECT_EQ(po32_fast_exp2(x), 1.0f) << x;
    EXPECT_LT(po32_fast_exp2(-3.0e-8f), 1.0f); // just past the gap, an ordinary lookup
}

TEST(Po32FastMath, Log2FollowsLog2) {
    for (float y = 1e-30f; y < 1e30f; y *= 1.0173f) {
        double exact = std::log2(static_cast<double>(y));
        ASSERT_NEAR(po32_fast_log2(y), exact, 2e-6 + 1.2e-7 * std::fabs(exact)) << y;
    }
    EXPECT_EQ(po32_fast_log2(1.0f), 0.0f);
    EXPECT_EQ(po32_fast_log2(0.25f), -2.0f);
    EXPECT_NEAR(po32_fast_log2(std::nextafter(2.0f, 0.0f)), 1.0f, 1e-6f); // top segment
}

TEST(Po32FastMath, TableSineAndCosineFollowSinAndCos) {
    for (float a = -40.0f; a < 40.0f; a += 0.0071f) {
        // Beyond one turn the float angle itself carries an error of a few 1e-6.
        double tolerance = std::fabs(a) < 7.0f ? 2e-6 : 6e-6;
        ASSERT_NEAR(po32_table_sine(a), std::sin(static_cast<double>(a)), tolerance) << a;
        ASSERT_NEAR(po32_table_cosine(a), std::cos(static_cast<double>(a)), tolerance) << a;
    }
    // Angles far beyond one turn fold without an integer overflow; non-finite ones give 0.
    EXPECT_TRUE(std::isfinite(po32_table_sine(1e30f)));
    EXPECT_EQ(po32_table_sine(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(po32_table_sine(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(Po32FastMath, SquareRootAndTruncation) {
    for (float y = 1e-20f; y < 1e20f; y *= 1.37f) {
        ASSERT_NEAR(po32_fast_sqrt(y) / std::sqrt(static_cast<double>(y)), 1.0, 5e-6) << y;
    }
    const float cases[][2] = {{2.7f, 2.0f},           {-2.7f, -2.0f}, {0.5f, 0.0f},
                              {8388607.5f, 8388607.0f}, {1e20f, 1e20f}, {-3e38f, -3e38f}};
    for (const auto &c : cases) EXPECT_EQ(po32_truncf(c[0]), c[1]) << c[0];
    EXPECT_TRUE(std::isnan(po32_truncf(std::numeric_limits<float>::quiet_NaN())));
}
