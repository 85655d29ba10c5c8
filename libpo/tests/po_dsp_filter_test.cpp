/*
 * Tests the Butterworth band-pass designer and the second-order-section filters that run its
 * output. Designs are judged by evaluating the cascade's transfer function from its coefficients
 * and comparing it with points computed from the analog prototype. Filtering is judged against
 * plain reference loops: a difference equation for one forward pass, and a forward-backward filter
 * with an extended buffer for the zero-phase form. The zero-phase comparison demands exact
 * equality, so the order of operations in the reference is part of what the tests fix.
 */
#include "po/po_core.h"
#include "po/po_dsp.h"
#include "support/failing_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// Response of the cascade at frequency f, evaluated directly from the coefficients.
std::complex<double> cascade_response(const std::vector<po_sos> &sections, double f, double fs) {
    std::complex<double> zi = std::polar(1.0, -2 * kPi * f / fs); // z^-1
    // The sections run in series, so their responses multiply, starting from 1. The leading
    // denominator coefficient is taken as 1 and is not stored, hence the bare 1.0 in the division.
    std::complex<double> h = 1;
    for (const po_sos &s : sections)
        h *= (s.b0 + s.b1 * zi + s.b2 * zi * zi) / (1.0 + s.a1 * zi + s.a2 * zi * zi);
    return h;
}

// n counts second-order sections, not filter order; low and high are the band edges and fs the
// sample rate, in the same unit.
struct Design {
    uint32_t n;
    double low, high, fs;
};

// Real and imaginary parts are kept apart so that a phase error shows up even where the magnitude
// is right.
struct ResponsePoint {
    double f, re, im;
};

// Produced once by libpo/tests/reference/butter_bandpass_reference.py, which evaluates the
// analog Butterworth prototype directly through the low-pass-to-band-pass and bilinear maps
// (no sections, no pole split, no gain constant involved).
const ResponsePoint kResponse4[] = {
    {0.0, 0.0, 0.0},
    {3000.0, 0.00243926411953866, -0.0017257222408008882},
    {6000.0, -0.7071067811865462, -2.6163131516088038e-16},
    {7500.0, 0.9838631985450478, 0.17892234641576513},
    {9500.0, -0.7071067811865477, -5.551115123125783e-16},
    {12000.0, 0.013758779294233194, 0.03128006831740703},
    {20000.0, 4.5873259849207065e-05, 1.009138400004616e-05},
};
// At the band edges, here 1500 and 18000, the magnitude is 0.7071, the half-power point of a
// Butterworth response.
const ResponsePoint kResponse6[] = {
    {500.0, -0.00034176704033639615, 0.0010776694124499152},
    {1500.0, -1.8447146167928393e-16, -0.7071067811865477},
    {5000.0, 0.7565126909449067, 0.6539790111005002},
    {7812.5, 0.998807348329799, -0.048825003045526005},
    {18000.0, -2.0816681711721688e-16, 0.7071067811865481},
    {20000.0, 0.004476421990421292, -0.011978314588761113},
};
const ResponsePoint kResponse2[] = {
    {100.0, -0.09270521018061005, 0.04737718842881217},
    {300.0, 0.0, 0.7071067811865474},
    {1000.0, 0.9619333092975276, 0.27080318772831163},
    {3400.0, 3.0531133177191805e-16, -0.7071067811865477},
    {3900.0, -0.024664078278904218, -0.005694546340573914},
};
// Section denominators of the 4-section design in the designer's pole order (same script).
const double kSections4[4][2] = {
    {-1.0241760468166443, 0.6653399540034075},
    {-1.2991277927735039, 0.8627231236167551},
    {-0.6171713542062587, 0.8235418470177654},
    {-0.7507708178944202, 0.6309975133011463},
};

std::vector<po_sos> design(const Design &d) {
    std::vector<po_sos> sections(d.n);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(po_butter_bandpass(d.n, sections.data(), d.low, d.high, d.fs), PO_OK);
    return sections;
}

// The textbook zero-phase filter: section by section, with the buffer physically reversed.
std::vector<double> reference_filtfilt(const std::vector<po_sos> &sections,
                                       const std::vector<float> &input) {
    // The input must be longer than pad, since the extension below reads x[pad] at one end and
    // x[count - 1 - pad] at the other. Four sections give pad = 27, so they need at least 28
    // samples.
    const size_t n = sections.size(), count = input.size(), pad = 6 * n + 3;
    std::vector<double> x(input.begin(), input.end());
    // Non-finite samples become 0 before filtering. A single NaN would otherwise enter the
    // feedback state and spoil the samples after it, and the backward pass would carry it to the
    // rest.
    for (double &v : x)
        if (!std::isfinite(v)) v = 0;
    std::vector<double> buf;
    // Odd extension: the signal is turned about its first sample, so level and slope continue
    // across the joint. With x starting 1, 2, the entry just before x[0] is 2 * 1 - 2 = 0.
    for (size_t k = 0; k < pad; k++) buf.push_back(2 * x[0] - x[pad - k]);
    buf.insert(buf.end(), x.begin(), x.end());
    for (size_t k = 0; k < pad; k++) buf.push_back(2 * x[count - 1] - x[count - 2 - k]);
    // Start states that put the cascade in its steady state for a constant input of 1, so
    // filtering begins without a step transient. They are scaled to the actual first sample in
    // each pass.
    std::vector<po_sos_state> zi(n);
    double c = 1;
    for (size_t k = 0; k < n; k++) {
        const po_sos &s = sections[k];
        // Solves the section's state equations for constant input. With b = 0.5, 0.25, -0.125 and
        // a = -0.3, 0.2: m = 0.4, o = -0.225, den = 0.9, so z0 = 0.1944. The first output is then
        // 0.5 + 0.1944 = 0.6944, which equals the section's gain 0.625 / 0.9 at zero frequency.
        double m = s.b1 - s.b0 * s.a1, o = s.b2 - s.b0 * s.a2, den = 1 + s.a1 + s.a2;
        zi[k] = {c * (m + o) / den, c * (o * (1 + s.a1) - s.a2 * m) / den};
        // c is the constant level that reaches the next section. A band-pass section whose
        // numerator sums to 0 makes it 0, and the sections after it start from rest.
        c *= (s.b0 + s.b1 + s.b2) / den;
    }
    auto pass = [&]() {
        // Read before filtering, because the first section overwrites buf[0]. In the second pass
        // the buffer is reversed, so this is the last sample of the forward result.
        double scale = buf[0];
        for (size_t k = 0; k < n; k++) {
            const po_sos &s = sections[k];
            double z0 = zi[k].z0 * scale, z1 = zi[k].z1 * scale;
            for (double &v : buf) {
                double y = s.b0 * v + z0;
                // z0 takes the old z1, so z1 has to be updated after it.
                z0 = s.b1 * v - s.a1 * y + z1;
                z1 = s.b2 * v - s.a2 * y;
                v = y;
            }
        }
    };
    pass();
    // Running the second pass backwards in time cancels the phase shift of the first and squares
    // the magnitude response.
    std::reverse(buf.begin(), buf.end());
    pass();
    std::vector<double> out(count);
    // The buffer is still reversed here, so sample i, once at pad + i, is found at pad + count - 1
    // - i.
    for (size_t i = 0; i < count; i++) out[i] = buf[pad + count - 1 - i];
    return out;
}

} // namespace

TEST(PoButterBandpass, RefusesBadArguments) {
    po_sos sections[18];
    // The section count is checked before its parity: 18 and 17 both exceed 16 and are invalid,
    // while 3 is within the limits but odd and gives a range error. The upper edge must stay below
    // half the sample rate, so 24000 fails at 48000 and 23999 passes. NaN compares false with
    // everything, so a check such as low <= 0 alone would let it through.
    struct Case {
        uint32_t n;
        double low, high, fs;
        int32_t status;
    } cases[] = {
        {3, 1000, 2000, 48000, PO_ERR_RANGE},    {18, 1000, 2000, 48000, PO_ERR_INVALID},
        {1, 1000, 2000, 48000, PO_ERR_INVALID},  {0, 1000, 2000, 48000, PO_ERR_INVALID},
        {17, 1000, 2000, 48000, PO_ERR_INVALID}, {4, 1000, 24000, 48000, PO_ERR_RANGE},
        {4, 0, 2000, 48000, PO_ERR_RANGE},       {4, -5, 2000, 48000, PO_ERR_RANGE},
        {4, 2000, 2000, 48000, PO_ERR_RANGE},    {4, 3000, 2000, 48000, PO_ERR_RANGE},
        {4, 1000, 2000, 0, PO_ERR_RANGE},        {4, NAN, 2000, 48000, PO_ERR_RANGE},
        {4, 1000, 2000, NAN, PO_ERR_RANGE},      {16, 1000, 23999, 48000, PO_OK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(po_butter_bandpass(c.n, sections, c.low, c.high, c.fs), c.status)
            << c.n << " " << c.low << ".." << c.high << " @ " << c.fs;
    EXPECT_EQ(po_butter_bandpass(4, nullptr, 1000, 2000, 48000), PO_ERR_INVALID);
}

TEST(PoButterBandpass, MatchesTheAnalogPrototypeThroughTheBilinearMap) {
    struct Case {
        Design d;
        const ResponsePoint *points;
        size_t count;
    } cases[] = {
        {{4, 6000, 9500, 48000}, kResponse4, std::size(kResponse4)},
        {{6, 1500, 18000, 44100}, kResponse6, std::size(kResponse6)},
        {{2, 300, 3400, 8000}, kResponse2, std::size(kResponse2)},
    };
    for (const Case &c : cases) {
        std::vector<po_sos> sections = design(c.d);
        for (size_t i = 0; i < c.count; i++) {
            std::complex<double> h = cascade_response(sections, c.points[i].f, c.d.fs);
            // The two parts are compared separately, so a cascade with the right magnitude but a
            // flipped sign or a wrong phase fails.
            EXPECT_NEAR(h.real(), c.points[i].re, 1e-10) << c.d.n << " @ " << c.points[i].f;
            EXPECT_NEAR(h.imag(), c.points[i].im, 1e-10) << c.d.n << " @ " << c.points[i].f;
        }
    }
}

TEST(PoButterBandpass, FourSectionLayoutAndPoleOrder) {
    std::vector<po_sos> s = design({4, 6000, 9500, 48000});
    // The overall gain sits in the first section and the others have unit numerators. Each
    // numerator is proportional to 1 - z^-2, which puts zeros at frequency 0 and at half the
    // sample rate. These are exact values, so they are compared without a tolerance.
    const double k = s[0].b0;
    EXPECT_GT(k, 0);
    EXPECT_LT(k, 1);
    EXPECT_EQ(s[0].b1, 0.0);
    EXPECT_EQ(s[0].b2, -k);
    for (int i = 1; i < 4; i++) {
        EXPECT_EQ(s[i].b0, 1.0);
        EXPECT_EQ(s[i].b1, 0.0);
        EXPECT_EQ(s[i].b2, -1.0);
    }
    // The cascade's response is a product and would not reveal swapped sections. The order still
    // changes the intermediate signals and their rounding, so it is fixed here pole pair by pole
    // pair.
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(s[i].a1, kSections4[i][0], 1e-12) << "section " << i;
        EXPECT_NEAR(s[i].a2, kSections4[i][1], 1e-12) << "section " << i;
    }
}

TEST(PoButterBandpass, UnityAtThePrewarpedCentreAndZeroAtTheEdges) {
    const Design designs[] = {{4, 6000, 9500, 48000}, {6, 1500, 18000, 44100},
                              {8, 100, 200, 36000},   {16, 7000, 8600, 48000}};
    for (const Design &d : designs) {
        std::vector<po_sos> sections = design(d);
        // The bilinear map bends the frequency axis, so the centre is the geometric mean of the
        // warped edges, mapped back. For 6000 to 9500 at 48000 it lies near 7622, neither the
        // arithmetic mean 7750 nor the plain geometric mean of about 7550. The factor 4 cancels
        // out.
        double w0 = std::sqrt(4 * std::tan(kPi * d.low / d.fs) * 4 * std::tan(kPi * d.high / d.fs));
        double centre = std::atan(w0 / 4) * d.fs / kPi;
        EXPECT_NEAR(std::abs(cascade_response(sections, centre, d.fs)), 1.0, 1e-9) << d.n;
        // At frequency 0 z^-1 is exactly 1 and the numerator cancels completely. At fs / 2 the
        // computed sine of pi is not quite 0, so that check needs a tolerance.
        EXPECT_EQ(std::abs(cascade_response(sections, 0, d.fs)), 0.0) << d.n;
        EXPECT_NEAR(std::abs(cascade_response(sections, d.fs / 2, d.fs)), 0.0, 1e-12) << d.n;
    }
}

TEST(PoSosfilt, SectionFollowsItsDifferenceEquationFromTheScaledInitialState) {
    const po_sos sections[2] = {{0.5, 0.25, -0.125, -0.3, 0.2}, {1, -1, 0.5, 0.1, 0.05}};
    const po_sos_state initial[2] = {{0.1, -0.2}, {0.3, 0.4}};
    const double scale = 2.0;
    std::vector<double> x = {1, 0, -2, 3, 0.5, 0, 0, 4};
    std::vector<double> y = x;
    po_sosfilt(sections, 2, y.data(), y.size(), initial, scale);

    // The difference equation; the transposed form's start pair enters the output as z0 at
    // sample 0 and as z1 at sample 1.
    std::vector<double> v = x;
    for (int k = 0; k < 2; k++) {
        const po_sos &s = sections[k];
        double z0 = initial[k].z0 * scale, z1 = initial[k].z1 * scale;
        std::vector<double> out(v.size());
        for (size_t i = 0; i < v.size(); i++) {
            // For the first section scale 2 turns the start pair into 0.2 and -0.4. Output 0 is
            // 0.5 * 1 + 0.2 = 0.7, and output 1 is 0.25 * 1 + 0.3 * 0.7 - 0.4 = 0.06.
            double carried = i == 0 ? z0 : i == 1 ? z1 : 0;
            double ff = s.b0 * v[i] + (i >= 1 ? s.b1 * v[i - 1] : 0) + (i >= 2 ? s.b2 * v[i - 2] : 0);
            double fb = (i >= 1 ? -s.a1 * out[i - 1] : 0) + (i >= 2 ? -s.a2 * out[i - 2] : 0);
            out[i] = ff + fb + carried;
        }
        v = out;
    }
    for (size_t i = 0; i < x.size(); i++) EXPECT_NEAR(y[i], v[i], 1e-12) << i;
}

TEST(PoSosfiltfilt, ConstantInputGivesZeroWithoutTransient) {
    for (const Design &d : {Design{4, 6000, 9500, 48000}, Design{6, 1500, 18000, 48000}}) {
        std::vector<po_sos> sections = design(d);
        std::vector<float> input(5000, 0.75f);
        // Filled with 1, so an output that was never written cannot pass for the expected zeros.
        std::vector<double> out(input.size(), 1);
        po_allocator heap{};
        ASSERT_EQ(po_allocator_resolve(nullptr, &heap), PO_OK);
        ASSERT_EQ(po_sosfiltfilt(sections.data(), d.n, input.data(), 1, out.data(), out.size(),
                                 &heap),
                  PO_OK);
        // A band-pass blocks a constant, so whatever remains would come from start states that do
        // not match the first sample.
        double worst = 0;
        for (double v : out) worst = std::max(worst, std::abs(v));
        EXPECT_LT(worst, 1e-12) << d.n << " sections";
    }
}

TEST(PoSosfiltfilt, MatchesTheTextbookFormAndKeepsPhase) {
    std::vector<po_sos> sections = design({6, 1500, 18000, 48000});
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0, 0.1f);
    const size_t count = 20000;
    std::vector<float> stereo(2 * count);
    std::vector<float> right(count);
    for (size_t i = 0; i < count; i++) {
        // The left channel holds noise alone and the right one adds a tone, so reading with a
        // wrong offset or stride gives different samples.
        stereo[2 * i] = noise(rng);
        right[i] = stereo[2 * i + 1] = static_cast<float>(std::sin(2 * kPi * 7812.5 * i / 48000)) +
                                        noise(rng);
    }
    // Planted in the right channel at frames 500 and 900, and in its separate copy, to make both
    // filters replace non-finite input with 0.
    stereo[2 * 500 + 1] = right[500] = NAN;
    stereo[2 * 900 + 1] = right[900] = INFINITY;
    po_allocator heap{};
    ASSERT_EQ(po_allocator_resolve(nullptr, &heap), PO_OK);
    std::vector<double> out(count);
    ASSERT_EQ(po_sosfiltfilt(sections.data(), 6, stereo.data() + 1, 2, out.data(), count, &heap),
              PO_OK);
    std::vector<double> expected = reference_filtfilt(sections, right);
    // Exact equality also catches a NaN that got through, because NaN never equals itself.
    for (size_t i = 0; i < count; i++) ASSERT_EQ(out[i], expected[i]) << i;
    // The form on a caller's buffer leaves the same samples after the extension.
    const size_t pad = PO_SOSFILTFILT_PAD(6);
    std::vector<double> padded(count + 2 * pad);
    // One entry short of the signal plus an extension on both sides is refused.
    EXPECT_EQ(po_sosfiltfilt_padded(sections.data(), 6, stereo.data() + 1, 2, count,
                                    padded.data(), padded.size() - 1),
              PO_ERR_BUFFER_SMALL);
    ASSERT_EQ(po_sosfiltfilt_padded(sections.data(), 6, stereo.data() + 1, 2, count,
                                    padded.data(), padded.size()),
              PO_OK);
    for (size_t i = 0; i < count; i++) ASSERT_EQ(padded[pad + i], expected[i]) << i;

    // Zero phase: a pass-band tone comes out in place (no delay) at nearly its own level.
    std::vector<float> tone(count);
    for (size_t i = 0; i < count; i++)
        tone[i] = static_cast<float>(std::sin(2 * kPi * 6000 * i / 48000.0));
    ASSERT_EQ(po_sosfiltfilt(sections.data(), 6, tone.data(), 1, out.data(), count, &heap), PO_OK);
    // The tone has 8 samples per period, so a delay of one sample would turn a 0 into 0.707 in
    // size, far outside the tolerance. The 2000 samples at each end are left out because the
    // extension influences them.
    for (size_t i = 2000; i < count - 2000; i++) ASSERT_NEAR(out[i], tone[i], 2e-3) << i;
}

TEST(PoSosfiltfilt, LengthLimitArgumentsAndMemory) {
    std::vector<po_sos> sections = design({4, 6000, 9500, 48000});
    std::vector<float> input(100, 1.0f);
    std::vector<double> out(100);
    po_allocator heap{};
    ASSERT_EQ(po_allocator_resolve(nullptr, &heap), PO_OK);
    // A signal exactly as long as the extension is one sample too short, since the mirror reads
    // index 27. Hence 27 samples give PO_ERR_NO_SIGNAL and 28 succeed.
    const size_t limit = 6 * 4 + 3;
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 1, out.data(), limit, &heap),
              PO_ERR_NO_SIGNAL);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 1, out.data(), limit + 1, &heap),
              PO_OK);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 0, input.data(), 1, out.data(), 100, &heap),
              PO_ERR_INVALID);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 17, input.data(), 1, out.data(), 100, &heap),
              PO_ERR_INVALID);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 0, out.data(), 100, &heap),
              PO_ERR_INVALID);
    EXPECT_EQ(po_sosfiltfilt(nullptr, 4, input.data(), 1, out.data(), 100, &heap), PO_ERR_INVALID);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, nullptr, 1, out.data(), 100, &heap),
              PO_ERR_INVALID);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 1, nullptr, 100, &heap),
              PO_ERR_INVALID);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 1, out.data(), 100, nullptr),
              PO_ERR_INVALID);

    potest::FailingAllocator failing(0);
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 1, out.data(), 100, failing.get()),
              PO_ERR_NO_MEMORY);
    potest::FailingAllocator counting;
    EXPECT_EQ(po_sosfiltfilt(sections.data(), 4, input.data(), 1, out.data(), 100, counting.get()),
              PO_OK);
    // The working memory is a single block, released before the call returns.
    EXPECT_EQ(counting.requests(), 1);
    EXPECT_EQ(counting.live(), 0);
}
