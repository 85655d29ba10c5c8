/*
 * Tests three numeric helpers for phase work: a modulo that follows the divisor's sign, phase
 * unwrapping in place, and piecewise linear interpolation. The interpolation also has a form that
 * remembers its last interval in a caller-owned hint; it is compared with the plain search to the
 * bit.
 */
#include "po/po_dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
const double kPi = 3.14159265358979323846;
}

TEST(PoFmodFloor, Table) {
    struct Case {
        double x, m, r;
    } cases[] = {
        {5, 3, 2},   {-1, 3, 2},   {-3, 3, 0},     {0, 3, 0},
        {7.5, 2.5, 0}, {-1e-20, 1, 0}, // -1e-20 + 1 rounds to 1, which becomes 0
        {3 * kPi, 2 * kPi, kPi},
    };
    for (const Case &c : cases) {
        double r = po_fmod_floor(c.x, c.m);
        // Unlike C's fmod, which gives -1 for -1 and 3, the result here is 2.
        EXPECT_DOUBLE_EQ(r, c.r) << c.x << " mod " << c.m;
        EXPECT_GE(r, 0);
        EXPECT_LT(r, c.m);
    }
}

TEST(PoUnwrap, StepsOfExactlyPiStayAndLargerStepsFold) {
    // A step of exactly pi is ambiguous and must be left alone in both directions.
    std::vector<double> v = {0, kPi, 0, -kPi, 0};
    po_unwrap(v.data(), v.size());
    EXPECT_EQ(v, (std::vector<double>{0, kPi, 0, -kPi, 0}));

    v = {0, 1.5 * kPi};
    po_unwrap(v.data(), v.size());
    EXPECT_NEAR(v[1], -0.5 * kPi, 1e-15);

    v = {0, -1.5 * kPi};
    po_unwrap(v.data(), v.size());
    EXPECT_NEAR(v[1], 0.5 * kPi, 1e-15);

    // A ramp that was wrapped into (-pi, pi] comes back whole.
    std::vector<double> ramp(200), wrapped(200);
    for (size_t i = 0; i < ramp.size(); i++) {
        ramp[i] = 0.3 * i - 10;
        wrapped[i] = std::remainder(ramp[i], 2 * kPi);
    }
    po_unwrap(wrapped.data(), wrapped.size());
    // Wrapping turns the first value, -10, into about 2.57, and unwrapping keeps that start.
    // Differences from the first sample remove the whole-turn offset.
    for (size_t i = 0; i < ramp.size(); i++)
        EXPECT_NEAR(wrapped[i] - wrapped[0], ramp[i] - ramp[0], 1e-9) << i;

    double one = 5;
    po_unwrap(&one, 1);
    EXPECT_EQ(one, 5);
    po_unwrap(nullptr, 0);
}

TEST(PoInterp, InterpolatesAndClampsAtTheEnds) {
    const double xp[] = {0, 1, 3, 7};
    const double fp[] = {10, 20, 0, 4};
    struct Case {
        double x, y;
    } cases[] = {{-5, 10}, {0, 10}, {0.5, 15}, {1, 20}, {2, 10}, {3, 0},
                 {6, 3},   {7, 4},  {100, 4}};
    // At x = 6 the value is 0 + 4 * 3/4 = 3.
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(po_interp(xp, fp, 4, c.x), c.y) << c.x;
    EXPECT_EQ(po_interp(xp, fp, 0, 1), 0);
    EXPECT_EQ(po_interp(xp, fp, 1, 5), 10);
    EXPECT_EQ(po_interp(xp, fp, 1, -5), 10);
}

TEST(PoInterp, AHintedSearchGivesTheBisectionsBitsInAnyOrder) {
    // Uneven knots with repeated abscissae, probed forwards, backwards and jumping about; each
    // answer must be po_interp's to the bit, whatever interval the hint last held.
    std::vector<double> xp, fp;
    for (int i = 0; i < 40; i++) {
        xp.push_back(i < 20 ? 0.37 * i * i : 0.37 * 400 + 3.1 * (i - 20));
        fp.push_back(std::sin(1.7 * i) * 100);
    }
    // A zero-width interval, where interpolating would divide by zero; the last probe lands
    // exactly on it.
    xp[26] = xp[25];
    std::vector<double> probes;
    for (double x = -5; x < 220; x += 0.731) probes.push_back(x);
    for (double x = 220; x > -5; x -= 1.37) probes.push_back(x);
    for (int i = 0; i < 200; i++) probes.push_back(std::fmod(97.3 * i, 230.0) - 5);
    probes.push_back(NAN);
    probes.push_back(xp[25]);
    // Starts out of range on purpose and is then carried from probe to probe, so stale positions
    // are exercised too.
    size_t hint = SIZE_MAX;
    for (double x : probes) {
        double expected = po_interp(xp.data(), fp.data(), xp.size(), x);
        double got = po_interp_hint(xp.data(), fp.data(), xp.size(), x, &hint);
        // NaN is unequal to itself and needs its own check.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << x;
        else
            EXPECT_EQ(got, expected) << x;
    }
    EXPECT_EQ(po_interp_hint(xp.data(), fp.data(), xp.size(), 1.0, nullptr), 0);
}
