/*
 * Checks the power-of-two FFT, its planned form and the analytic signal against two independent
 * references. A direct DFT in long double proves the values within a tolerance, and a plain
 * radix-2 loop fixes the exact bits, so a faster implementation has to keep the same arithmetic.
 * The planned calls are then compared bit for bit with the unplanned ones, which ties them to the
 * same references. Allocators that fail or count requests cover the memory paths.
 */
#include "po/po_core.h"
#include "po/po_dsp.h"
#include "support/failing_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// The transforms refuse a null allocator, so the default one is resolved once and shared. The
// static outlives each test, which keeps the returned pointer valid.
const po_allocator *heap() {
    static po_allocator resolved = [] {
        po_allocator a{};
        po_allocator_resolve(nullptr, &a);
        return a;
    }();
    return &resolved;
}

// A fixed seed gives the same signal on every run, so a failing bin can be reproduced.
std::vector<po_complex> random_signal(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<po_complex> x(n);
    for (po_complex &c : x) c = {u(rng), u(rng)};
    return x;
}

// Bin k of the DFT, summed in long double.
std::complex<long double> dft_bin(const std::vector<po_complex> &x, size_t k, int sign) {
    std::complex<long double> sum = 0;
    const size_t n = x.size();
    for (size_t t = 0; t < n; t++) {
        // Reducing k * t modulo n drops whole turns before the angle is formed, which keeps it
        // below one turn and the reference accurate. For n = 8, k = 3, t = 5 the product 15
        // becomes 7, that is 7/8 of a turn.
        long double angle = sign * 2.0L * 3.14159265358979323846264338327950288L *
                            static_cast<long double>((k * t) % n) / n;
        sum += std::complex<long double>(x[t].re, x[t].im) *
               std::complex<long double>(std::cos(angle), std::sin(angle));
    }
    return sum;
}

// The plain triple loop of the radix-2 algorithm, for bit-for-bit comparison.
void textbook_fft(std::vector<po_complex> &x, int inverse) {
    const size_t n = x.size();
    std::vector<po_complex> w(n / 2);
    for (size_t k = 0; k < n / 2; k++) {
        double angle = 2 * kPi * (double)k / (double)n;
        // The direction changes just the sign of the sine. Nothing divides by n in the inverse,
        // which is why a round trip returns n times the input.
        w[k] = {std::cos(angle), (inverse ? 1.0 : -1.0) * std::sin(angle)};
    }
    // Bit-reversal permutation: j counts upwards with its bits mirrored, carrying from the top bit
    // down. For n = 8, j runs 0, 4, 2, 6, 1, 5, 3, 7 while i runs 0 to 7. The test i < j swaps a
    // pair once; without it the second visit would undo the swap.
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t size = 2; size <= n; size *= 2)
        for (size_t start = 0; start < n; start += size)
            for (size_t j = 0; j < size / 2; j++) {
                po_complex &a = x[start + j], &b = x[start + j + size / 2];
                // One table made for n serves the smaller stages by striding: with n = 8 and size
                // = 4 the stride is 2, so the stage uses w[0] and w[2].
                po_complex c = w[j * (n / size)];
                double tr = c.re * b.re - c.im * b.im, ti = c.re * b.im + c.im * b.re;
                // b must be written before a, because both results need the old a; the old b
                // already lives on in tr and ti.
                b = {a.re - tr, a.im - ti};
                a = {a.re + tr, a.im + ti};
            }
}

} // namespace

TEST(PoNextPow2, Table) {
    // Zero maps to 1 and a power of two to itself. Above 2^63 the next power does not fit in 64
    // bits, and 0 reports that.
    struct Case {
        uint64_t n, p;
    } cases[] = {{0, 1},    {1, 1},       {2, 2},
                 {3, 4},    {1000, 1024}, {1024, 1024},
                 {1025, 2048}, {UINT64_C(1) << 63, UINT64_C(1) << 63},
                 {(UINT64_C(1) << 63) + 1, 0}, {UINT64_MAX, 0}};
    for (const Case &c : cases) EXPECT_EQ(po_next_pow2(c.n), c.p) << c.n;
}

TEST(PoFft, MatchesADirectDft) {
    for (size_t n : {2u, 4u, 8u, 64u, 512u}) {
        std::vector<po_complex> x = random_signal(n, static_cast<unsigned>(n));
        for (int inverse = 0; inverse < 2; inverse++) {
            std::vector<po_complex> y = x;
            ASSERT_EQ(po_fft(y.data(), n, inverse, heap()), PO_OK);
            for (size_t k = 0; k < n; k++) {
                std::complex<long double> ref = dft_bin(x, k, inverse ? 1 : -1);
                // The tolerance grows with n because the bins sum n terms; at n = 512 it is
                // 5.12e-9.
                EXPECT_NEAR(y[k].re, (double)ref.real(), 1e-11 * n) << n << " bin " << k;
                EXPECT_NEAR(y[k].im, (double)ref.imag(), 1e-11 * n) << n << " bin " << k;
            }
        }
    }
    // A size beyond the blocked part, checked on a spread of bins.
    const size_t n = 16384;
    std::vector<po_complex> x = random_signal(n, 99);
    std::vector<po_complex> y = x;
    ASSERT_EQ(po_fft(y.data(), n, 0, heap()), PO_OK);
    // The reference costs n terms per bin, so a full check would take about 268 million. The odd
    // step visits 32 bins, both even and odd ones.
    for (size_t k = 0; k < n; k += 517) {
        std::complex<long double> ref = dft_bin(x, k, -1);
        EXPECT_NEAR(y[k].re, (double)ref.real(), 1e-9) << "bin " << k;
        EXPECT_NEAR(y[k].im, (double)ref.imag(), 1e-9) << "bin " << k;
    }
}

TEST(PoFft, BitForBitTheTextbookLoop) {
    for (size_t n : {2u, 8u, 4096u, 8192u, 32768u, 65536u}) {
        for (int inverse = 0; inverse < 2; inverse++) {
            std::vector<po_complex> x = random_signal(n, 5);
            std::vector<po_complex> expected = x;
            textbook_fft(expected, inverse);
            ASSERT_EQ(po_fft(x.data(), n, inverse, heap()), PO_OK);
            // Comparing bytes is stricter than comparing values: it also tells 0.0 from -0.0.
            // Reordering additions or computing twiddles by another formula in po_fft can break
            // this without making the result less accurate.
            EXPECT_EQ(std::memcmp(x.data(), expected.data(), n * sizeof(po_complex)), 0)
                << n << (inverse ? " inverse" : " forward");
        }
    }
}

TEST(PoFft, ForwardThenInverseGivesNTimesTheInput) {
    for (size_t n : {2u, 16u, 1024u, 1u << 17}) {
        std::vector<po_complex> x = random_signal(n, 3);
        std::vector<po_complex> y = x;
        ASSERT_EQ(po_fft(y.data(), n, 0, heap()), PO_OK);
        ASSERT_EQ(po_fft(y.data(), n, 1, heap()), PO_OK);
        double worst = 0;
        for (size_t i = 0; i < n; i++)
            worst = std::max({worst, std::abs(y[i].re - n * x[i].re), std::abs(y[i].im - n * x[i].im)});
        // The bound follows the output scale n times the log2(n) stages; for n = 1024 it is
        // 1.024e-8.
        EXPECT_LT(worst, 1e-12 * n * std::log2((double)n)) << n;
    }
}

TEST(PoFft, ArgumentsAndMemory) {
    std::vector<po_complex> x = random_signal(8, 1);
    std::vector<po_complex> copy = x;
    EXPECT_EQ(po_fft(x.data(), 1, 0, heap()), PO_OK);
    EXPECT_EQ(po_fft(x.data(), 0, 0, heap()), PO_OK);
    // Lengths 1 and 0 succeed without touching the buffer.
    EXPECT_EQ(std::memcmp(x.data(), copy.data(), 8 * sizeof(po_complex)), 0);
    EXPECT_EQ(po_fft(x.data(), 6, 0, heap()), PO_ERR_RANGE);
    EXPECT_EQ(po_fft(nullptr, 8, 0, heap()), PO_ERR_INVALID);
    EXPECT_EQ(po_fft(x.data(), 8, 0, nullptr), PO_ERR_INVALID);
    potest::FailingAllocator failing(0);
    EXPECT_EQ(po_fft(x.data(), 8, 0, failing.get()), PO_ERR_NO_MEMORY);
    potest::FailingAllocator counting;
    EXPECT_EQ(po_fft(x.data(), 8, 0, counting.get()), PO_OK);
    // One block per call, returned before po_fft does.
    EXPECT_EQ(counting.requests(), 1);
    EXPECT_EQ(counting.live(), 0);
}

TEST(PoFftPlan, PlannedTransformsAreBitForBitTheUnplannedOnes) {
    // One plan serves every smaller size, and the analytic signal, with the same bits.
    po_fft_plan plan;
    ASSERT_EQ(po_fft_plan_init(&plan, 1u << 16, PO_FFT_FORWARD | PO_FFT_INVERSE, heap()), PO_OK);
    for (size_t n : {2u, 8u, 4096u, 8192u, 1u << 16}) {
        for (int inverse = 0; inverse < 2; inverse++) {
            std::vector<po_complex> planned = random_signal(n, 9);
            std::vector<po_complex> plain = planned;
            ASSERT_EQ(po_fft_planned(&plan, planned.data(), n, inverse), PO_OK);
            ASSERT_EQ(po_fft(plain.data(), n, inverse, heap()), PO_OK);
            EXPECT_EQ(std::memcmp(planned.data(), plain.data(), n * sizeof(po_complex)), 0)
                << n << (inverse ? " inverse" : " forward");
        }
    }
    for (size_t n : {1000u, 3000u, 1u << 16}) {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; i++) x[i] = std::sin(0.37 * double(i)) + 0.001 * double(i % 7);
        // The output is sized to the padded length, 1024 for 1000 samples and 4096 for 3000, while
        // the comparison below covers the first n entries.
        std::vector<po_complex> planned(po_next_pow2(n)), plain(po_next_pow2(n));
        ASSERT_EQ(po_analytic_planned(&plan, x.data(), n, planned.data(), planned.size()), PO_OK);
        ASSERT_EQ(po_analytic(x.data(), n, plain.data(), plain.size(), heap()), PO_OK);
        EXPECT_EQ(std::memcmp(planned.data(), plain.data(), n * sizeof(po_complex)), 0) << n;
    }
    // Twice the planned size, with a buffer that really is that long, so the refusal comes from
    // the plan's limit.
    std::vector<po_complex> x = random_signal(1u << 17, 1);
    EXPECT_EQ(po_fft_planned(&plan, x.data(), 1u << 17, 0), PO_ERR_RANGE);
    EXPECT_EQ(po_fft_planned(&plan, x.data(), 12, 0), PO_ERR_RANGE);
    EXPECT_EQ(po_fft_planned(nullptr, x.data(), 8, 0), PO_ERR_INVALID);
    po_fft_plan_free(&plan);
    EXPECT_EQ(plan.forward, nullptr);

    po_fft_plan forward_only;
    ASSERT_EQ(po_fft_plan_init(&forward_only, 8, PO_FFT_FORWARD, heap()), PO_OK);
    // A direction the plan was not built for is an invalid argument, whereas an unsuitable length
    // is a range error.
    EXPECT_EQ(po_fft_planned(&forward_only, x.data(), 8, 1), PO_ERR_INVALID);
    po_fft_plan_free(&forward_only);
    EXPECT_EQ(po_fft_plan_init(&forward_only, 12, PO_FFT_FORWARD, heap()), PO_ERR_RANGE);
    EXPECT_EQ(po_fft_plan_init(&forward_only, 8, 0, heap()), PO_ERR_INVALID);
    EXPECT_EQ(po_fft_plan_init(&forward_only, 8, PO_FFT_FORWARD, nullptr), PO_ERR_INVALID);
    potest::FailingAllocator failing(1); // the inverse table, after the forward one
    EXPECT_EQ(po_fft_plan_init(&forward_only, 8, PO_FFT_FORWARD | PO_FFT_INVERSE, failing.get()),
              PO_ERR_NO_MEMORY);
    // The forward table had been obtained when the second request failed, so the init must give it
    // back itself.
    EXPECT_EQ(failing.live(), 0);
}

TEST(PoAnalytic, CapacityRuleAndArguments) {
    std::vector<double> x(1000, 0.5);
    std::vector<po_complex> out(1024);
    EXPECT_EQ(po_analytic(x.data(), 1000, out.data(), 1024, heap()), PO_OK);
    // Capacity is measured against the padded length: 1000 samples need 1024 entries, so 1023 is
    // too few although it exceeds the input.
    EXPECT_EQ(po_analytic(x.data(), 1000, out.data(), 1023, heap()), PO_ERR_BUFFER_SMALL);
    EXPECT_EQ(po_analytic(x.data(), 0, out.data(), 1024, heap()), PO_ERR_INVALID);
    EXPECT_EQ(po_analytic(nullptr, 10, out.data(), 1024, heap()), PO_ERR_INVALID);
    EXPECT_EQ(po_analytic(x.data(), 10, nullptr, 1024, heap()), PO_ERR_INVALID);
    EXPECT_EQ(po_analytic(x.data(), 10, out.data(), 1024, nullptr), PO_ERR_INVALID);
    potest::FailingAllocator failing(1); // the inverse transform's twiddles
    EXPECT_EQ(po_analytic(x.data(), 1000, out.data(), 1024, failing.get()), PO_ERR_NO_MEMORY);
    EXPECT_EQ(failing.live(), 0);
    // A single sample pads to length 1, so one output entry is enough and the value passes through
    // with a zero imaginary part.
    EXPECT_EQ(po_analytic(x.data(), 1, out.data(), 1, heap()), PO_OK);
    EXPECT_EQ(out[0].re, 0.5);
    EXPECT_EQ(out[0].im, 0.0);
}

TEST(PoAnalytic, ImaginaryPartIsTheHilbertTransformOfASine) {
    // A whole number of periods over the transform length: sin becomes sin - j cos exactly.
    const size_t n = 4096;
    for (double cycles : {1.0, 37.0, 1000.0}) {
        std::vector<double> x(n);
        for (size_t i = 0; i < n; i++) x[i] = std::sin(2 * kPi * cycles * i / n);
        std::vector<po_complex> z(n);
        ASSERT_EQ(po_analytic(x.data(), n, z.data(), n, heap()), PO_OK);
        for (size_t i = 0; i < n; i++) {
            ASSERT_NEAR(z[i].re, x[i], 1e-12) << cycles << " @ " << i;
            ASSERT_NEAR(z[i].im, -std::cos(2 * kPi * cycles * i / n), 1e-12) << cycles << " @ " << i;
        }
    }
    // With padding (n not a power of two) the middle still follows the Hilbert transform.
    const size_t m = 3000;
    std::vector<double> x(m);
    for (size_t i = 0; i < m; i++) x[i] = std::sin(2 * kPi * 0.1 * i);
    std::vector<po_complex> z(4096);
    ASSERT_EQ(po_analytic(x.data(), m, z.data(), z.size(), heap()), PO_OK);
    // The signal stops abruptly at sample 3000 and zeros follow up to 4096, which disturbs the
    // envelope near both ends. Skipping 500 samples on each side leaves the part where the
    // magnitude should stay within 2% of 1.
    for (size_t i = 500; i < m - 500; i++)
        ASSERT_NEAR(std::hypot(z[i].re, z[i].im), 1.0, 0.02) << i;
}
