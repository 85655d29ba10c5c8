/*
 * Checks the drum synthesiser against known values, a double-precision model, pitch measured from
 * the output, and a sample-by-sample reference renderer. Many tests take the plain patch from
 * tone(), override a few parameters and pass it to render(), which sizes a buffer for the duration
 * and fills it in one call. Tests that inspect internal state or split the output drive a
 * po32_synth_voice directly: it is initialised first, then rendered in one or more calls that
 * carry on from its stored position. Comparisons are exact where two paths must do the same
 * arithmetic, and use a tolerance where the expected value comes from separate formulas.
 */
#include "po/po32_synth.h"

#include "po/po32_fastmath.h"
#include "support/po32_synth_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Values = std::vector<std::pair<po32_param_index, float>>;

// A clean, long sine tone: oscillator only, no pitch modulation, no distortion, flat EQ,
// full velocity gains. Tests change what they exercise.
po32_patch_params tone(const Values &changes = {}) {
    po32_patch_params p;
    po32_patch_params_zero(&p);
    p.values[PO32_PARAM_OSC_FREQ] = 0.4474923f; // about 440 Hz
    p.values[PO32_PARAM_OSC_DCY] = 1.0f;
    p.values[PO32_PARAM_MOD_AMT] = 0.5f;
    p.values[PO32_PARAM_NFIL_FRQ] = 0.6f;
    p.values[PO32_PARAM_NFIL_Q] = 0.2f;
    p.values[PO32_PARAM_NENV_DCY] = 0.6f;
    p.values[PO32_PARAM_EQ_FREQ] = 0.5f;
    // The middle of the range is 0 dB, since the gain is (0.5 - 0.5) x 80.
    p.values[PO32_PARAM_EQ_GAIN] = 0.5f;
    // By the model's formula this is 60 x 0.8 - 49 - 1/0.8 = -2.25 dB, a factor of about 0.77, so
    // a full-scale sine stays below the clipping limit.
    p.values[PO32_PARAM_LEVEL] = 0.8f;
    // Applied in order, so a later entry for the same index wins.
    for (const auto &[index, value] : changes) p.values[index] = value;
    return p;
}

std::vector<float> render(const po32_patch_params &p, int velocity = 127,
                          uint32_t rate = 44100, float seconds = 1.0f) {
    po32_synth synth;
    po32_synth_init(&synth, rate);
    // The buffer length comes from the same duration that is passed to the renderer, so a full hit
    // fills it exactly, which the check on written confirms.
    std::vector<float> out(po32_synth_samples_for_duration(&synth, seconds));
    uint64_t written = 0;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(po32_synth_render(&synth, &p, velocity, out.data(), out.size(), &written, seconds), 0);
    EXPECT_EQ(written, out.size());
    return out;
}

// Frequency from the rising zero crossings, interpolated between samples.
double measured_frequency(const std::vector<float> &x, uint32_t rate, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; i++) {
        // The strict and the loose comparison together count a crossing once even if a sample is
        // exactly 0. They also keep the divisor below from being 0.
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // Linear interpolation: with x[i - 1] = -0.25 and x[i] = 0.75 the crossing lies a
            // quarter of the way, at (i - 1) + 0.25.
            double at = (i - 1) + x[i - 1] / (double)(x[i - 1] - x[i]);
            if (first < 0) first = at;
            last = at;
            crossings++;
        }
    }
    // One crossing spans no whole period, and first would equal last, giving 0 divided by 0.
    // Returning 0 makes a silent or constant signal fail the pitch checks.
    if (crossings < 2) return 0.0;
    // The distance from the first to the last crossing holds one period fewer than there are
    // crossings.
    return (crossings - 1) / ((last - first) / rate);
}

// Maps 0 to 20 Hz and 1 to 20 kHz exponentially, so 0.5 gives about 632 Hz. This is the pitch
// before any modulation.
double base_frequency(const po32_patch_params &p) {
    return 20.0 * std::pow(1000.0, p.values[PO32_PARAM_OSC_FREQ]);
}

} // namespace

TEST(Po32Synth, NoiseGeneratorSeedAndFirstStep) {
    uint32_t state = 123456789u;
    // The new state is scaled from its low 31 bits: 0x0dd0e82a / 2^31 x 2 - 1 = -0.7841243. The
    // noise model and the held-noise pitch test depend on this same seed and first value.
    EXPECT_EQ(po32_synth_noise_next(&state), -0.7841243f);
    EXPECT_EQ(state, 0x0dd0e82au);
}

TEST(Po32Synth, VelocityGain) {
    auto reference = [](int v, double s) {
        // b falls in a straight line from 1 at velocity 127, and the gain is b with up to 37 dB of
        // extra attenuation. For velocity 100 and sensitivity 0.5, b = 1 - 0.5 x 27 / 63 = 0.786
        // and the gain is about 0.315. The subtraction is done in double, so INT_MIN cannot
        // overflow.
        double b = 1.0 - s * (127.0 - v) / 63.0;
        return b < 0 ? 0.0 : b > 1 ? 1.0 : b * std::pow(10.0, 37.0 * (b - 1.0) / 20.0);
    };
    struct Case { int velocity; float sensitivity; };
    const Case cases[] = {{127, 0.0f}, {127, 0.5f}, {127, 1.0f}, {64, 1.0f}, {0, 1.0f},
                          {100, 0.5f}, {90, 1.0f},  {30, 0.25f}, {-5, 0.0f}, {200, 1.0f},
                          {INT_MIN, 0.5f}, {INT_MAX, 1.0f}};
    for (const Case &c : cases) {
        EXPECT_NEAR(synth_velocity_gain(c.velocity, c.sensitivity),
                    reference(c.velocity, c.sensitivity), 2e-6)
            << c.velocity << " " << c.sensitivity;
    }
    // The end points are compared exactly, since the tolerance above would accept a tiny leftover
    // gain where full level or true silence is required. A NaN sensitivity must give silence.
    EXPECT_EQ(synth_velocity_gain(127, 0.7f), 1.0f);
    EXPECT_EQ(synth_velocity_gain(64, 1.0f), 0.0f);
    EXPECT_EQ(synth_velocity_gain(100, NAN), 0.0f);
}

TEST(Po32Synth, SamplesForDuration) {
    const uint32_t rates[] = {1, 100, 8000, 22050, 44100, 44101, 48000, 96000, 192000};
    for (uint32_t rate : rates) {
        po32_synth synth;
        po32_synth_init(&synth, rate);
        EXPECT_EQ(po32_synth_samples_for_duration(&synth, 10.0f), 10ull * rate) << rate;
        EXPECT_EQ(po32_synth_samples_for_duration(&synth, 0.0f), 0u);
        EXPECT_EQ(po32_synth_samples_for_duration(&synth, -1.0f), 0u);
        EXPECT_EQ(po32_synth_samples_for_duration(&synth, NAN), 0u);
        EXPECT_EQ(po32_synth_samples_for_duration(&synth, INFINITY), 0u);
    }
    po32_synth one;
    po32_synth_init(&one, 1);
    // At a rate of 1 the sample count equals the seconds. 2^64 is one more than a uint64_t can
    // hold, so the answer is 0. The next literal rounds to the largest float below it, 2^64 -
    // 2^40, which still fits and must be returned exactly.
    EXPECT_EQ(po32_synth_samples_for_duration(&one, 18446744073709551616.0f), 0u); // 2^64
    EXPECT_EQ(po32_synth_samples_for_duration(&one, 1.8446743e19f), 18446742974197923840ull);
    po32_synth zero;
    po32_synth_init(&zero, 0);
    EXPECT_EQ(po32_synth_samples_for_duration(&zero, 10.0f), 0u);
    EXPECT_EQ(po32_synth_samples_for_duration(nullptr, 10.0f), 0u);
}

TEST(Po32Synth, NullPointersAndEmptyVoices) {
    po32_patch_params p = tone();
    po32_synth synth;
    po32_synth_init(&synth, 44100);
    float out[4];
    // A marker value: the failing calls below must leave it untouched.
    uint64_t written = 99;
    EXPECT_EQ(po32_synth_render(nullptr, &p, 127, out, 4, &written, 1.0f), -1);
    EXPECT_EQ(po32_synth_render(&synth, nullptr, 127, out, 4, &written, 1.0f), -1);
    EXPECT_EQ(po32_synth_render(&synth, &p, 127, nullptr, 4, &written, 1.0f), -1);
    EXPECT_EQ(po32_synth_render(&synth, &p, 127, out, 4, nullptr, 1.0f), -1);
    EXPECT_EQ(written, 99u);
    // These return nothing, so the check is simply that a null object is tolerated.
    po32_synth_init(nullptr, 1);
    po32_synth_voice_init(nullptr, 44100, &p, 127, 1.0f);
    po32_synth_voice_reset(nullptr);

    po32_synth_voice voice;
    // The voice has not been initialised yet, so the -1 has to come from the null output pointer
    // and not from anything stored in the voice.
    EXPECT_EQ(po32_synth_voice_render_f32(&voice, nullptr, 4, &written), -1);
    // An empty voice is not an error. Initialising with rate 0, null parameters or a duration that
    // is not positive gives length 0, and rendering then succeeds with 0 samples, whereas
    // po32_synth_render answers -1 to null parameters.
    const struct { uint32_t rate; const po32_patch_params *params; float seconds; } empty[] = {
        {0, &p, 1.0f}, {44100, nullptr, 1.0f}, {44100, &p, 0.0f}, {44100, &p, -2.0f}};
    for (const auto &e : empty) {
        po32_synth_voice_init(&voice, e.rate, e.params, 127, e.seconds);
        EXPECT_EQ(voice.length, 0u);
        EXPECT_EQ(po32_synth_voice_render_f32(&voice, out, 4, &written), 0);
        EXPECT_EQ(written, 0u);
    }
}

// The oscillator, noise, mix, distortion, equaliser and level, checked sample by sample against
// a double-precision model written from the textbook formulas (exact powers and cookbook
// biquads). The filter designs take the voice's own table sine and cosine: near 0 Hz a
// millionth in cos w moves a biquad noticeably, and the tables are tested on their own.
// Pitch modulation and attacks are off so that the model stays simple.
namespace {

// A second-order filter in transposed direct form II, with coefficients already divided by a0. The
// two state values start at 0, so each new Biquad begins from silence.
struct Biquad {
    double b0, b1, b2, a1, a2, s1 = 0, s2 = 0;
    double step(double x) {
        double y = b0 * x + s1;
        // s1 has to be updated before s2, because it needs the value s2 held after the previous
        // sample.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

double clamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

// Returns count output samples and appends the oscillator phase of each to phases, so that the
// caller can skip samples near a wrap. The noise envelope is always the plain exponential one, so
// cases that set NENV_MOD do not belong here.
std::vector<double> model(const po32_patch_params &params, uint32_t rate, size_t count,
                          std::vector<double> *phases) {
    const float *p = params.values;
    double sr = rate;
    double inc = 20.0 * std::pow(1000.0, p[PO32_PARAM_OSC_FREQ]) / sr;
    // The time to fall to a thousandth, or -60 dB: 10 ms at parameter 0 and 10 s at 1. The power
    // of 1000 in the sample loop relies on this meaning.
    double osc_decay = 0.01 * std::pow(1000.0, p[PO32_PARAM_OSC_DCY]);
    double noise_decay = 0.01 * std::pow(1000.0, p[PO32_PARAM_NENV_DCY]);

    // The cap keeps the cutoff below half the sample rate; at 44100 Hz it is 19845 Hz.
    double fc = std::min(20.0 * std::pow(1000.0, p[PO32_PARAM_NFIL_FRQ]), 0.45 * sr);
    // Q runs from 0.1 to 10000; the 0.2 set by tone() gives exactly 1 in theory.
    double q = 0.1 * std::pow(100000.0, p[PO32_PARAM_NFIL_Q]);
    double w = 2 * kPi * fc / sr;
    double sw = po32_table_sine(static_cast<float>(w)), cw = po32_table_cosine(static_cast<float>(w));
    double alpha = sw / (2 * q), a0 = 1 + alpha;
    Biquad filter;
    // The thirds of the parameter select low-pass, band-pass and high-pass. The three share their
    // feedback coefficients and differ only in the b terms.
    if (p[PO32_PARAM_NFIL_MOD] < 1.0 / 3) {
        filter = {(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    } else if (p[PO32_PARAM_NFIL_MOD] < 2.0 / 3) {
        filter = {alpha / a0, 0, -alpha / a0, -2 * cw / a0, (1 - alpha) / a0};
    } else {
        filter = {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    }

    double gain_db = (p[PO32_PARAM_EQ_GAIN] - 0.5) * 80;
    // The range is -40 to +40 dB, and anything within half a decibel of flat skips the filter
    // entirely.
    bool eq_on = std::fabs(gain_db) > 0.5;
    Biquad eq{1, 0, 0, 0, 0};
    if (eq_on) {
        // The exponent uses 40 rather than 20 because A enters the peaking filter twice, as a
        // product and as a quotient. At +20 dB A is about 3.16, and A squared is the gain of 10 at
        // the centre frequency.
        double A = std::pow(10.0, gain_db / 40);
        double fe = std::min(0.45 * sr, 20.0 * std::pow(1000.0, p[PO32_PARAM_EQ_FREQ]));
        float we = static_cast<float>(2 * kPi * fe / sr);
        // Halving the sine fixes Q at 1, since alpha is sin w / (2Q).
        double al = po32_table_sine(we) / 2, e0 = 1 + al / A, ce = po32_table_cosine(we);
        eq = {(1 + al * A) / e0, -2 * ce / e0, (1 - al * A) / e0, -2 * ce / e0, (1 - al / A) / e0};
    }

    double level = p[PO32_PARAM_LEVEL];
    // Level 1 gives 60 - 49 - 1 = +10 dB, which is what drives the loud case into clipping.
    double out_gain = std::pow(10.0, (60 * level - 49 - 1 / level) / 20);
    // Recentres the mix to -1..1. The favoured source stays at unity while the other fades: mix
    // 0.3 gives r = -0.4, so the noise gain is 0.6 x 10^-0.5, about 0.19. At r = 0 both are 1, and
    // at either end the other source is exactly 0.
    double r = 2 * p[PO32_PARAM_MIX] - 1;
    double osc_gain = r < 0 ? 1 : (1 - r) * std::pow(10.0, -25 * r / 20);
    double noise_gain = r >= 0 ? 1 : (1 + r) * std::pow(10.0, 25 * r / 20);
    // The cube keeps low settings gentle: 0.1 gives a drive of 0.2 and takes the soft curve, while
    // 0.5 gives 25 and takes the hard one.
    double u = p[PO32_PARAM_DIST_AMT], drive = 200 * u * u * u;

    std::vector<double> out;
    uint32_t state = 123456789u;
    float phase = 0;
    for (size_t i = 0; i < count; i++) {
        double t = static_cast<double>(i) / sr;
        // Phase accumulates in single precision in the voice too; only the wrap points matter.
        phase += static_cast<float>(inc);
        phase -= std::trunc(phase);
        phases->push_back(phase);
        // At phase 0, 0.5 and just under 1 the triangle is 1, -1 and nearly 1, while the saw
        // climbs from -1 to nearly 1 and then jumps.
        double wave;
        if (p[PO32_PARAM_OSC_WAVE] < 1.0 / 3) wave = std::sin(2 * kPi * phase);
        else if (p[PO32_PARAM_OSC_WAVE] < 2.0 / 3) wave = 2 * std::fabs(2 * phase - 1.0) - 1;
        else wave = 2 * phase - 1.0;
        double osc = std::pow(1000.0, -t / osc_decay) * wave;

        // Relies on unsigned arithmetic wrapping at 2^32. The generator steps once per sample
        // whatever the mix.
        state = state * 1103515245u + 12345u;
        double n = (state & 0x7fffffffu) / 2147483648.0 * 2 - 1;
        double noise = filter.step(n) * std::pow(1000.0, -t / noise_decay);

        double x = noise * noise_gain + osc * osc_gain;
        if (u > 0.01 && drive < 1) {
            // G is where the cubic below stops rising, so clamping there makes the curve level off
            // instead of folding back. A drive of 0.2 gives (1 + 4) / 3 = 5/3.
            double G = (1 + std::sqrt((3 + drive) / drive)) / 3;
            double e = clamp(x - 1.0 / 3, -G, G);
            // The constants at the end cancel the 1/3 offset: for x = 0, e is -1/3 and the bracket
            // sums to 0, so silence stays silent.
            x = (1 - drive / 30) * (e * (1 + drive * (std::fabs(e) - e * e)) + 2 * drive / 27 + 1.0 / 3);
        } else if (u > 0.01) {
            auto h = [](double z) {
                // The soft curve's shape with a drive of 1, where its limit G is also 1. The 11/27
                // makes h(0) = 0.
                double f = clamp(z - 1.0 / 3, -1, 1);
                return f * (1 + std::fabs(f) - f * f) + 11.0 / 27;
            };
            // Subtracting the mirrored curve makes the result odd, so positive and negative halves
            // are distorted alike.
            x = 0.5 * (0.2 / (drive - 14.0 / 29) + 0.58) * (h(drive * x) - h(-drive * x));
        }
        // The equaliser acts on the distorted signal. The clamp comes last, after the level, so a
        // boost can still clip.
        if (eq_on) x = eq.step(x);
        out.push_back(clamp(x * out_gain, -1, 1));
    }
    return out;
}

} // namespace

TEST(Po32Synth, MatchesTheTextbookModel) {
    struct Case { const char *what; Values changes; };
    const Case cases[] = {
        {"sine", {}},
        {"triangle", {{PO32_PARAM_OSC_WAVE, 0.5f}}},
        {"saw", {{PO32_PARAM_OSC_WAVE, 1.0f}}},
        {"low-pass noise", {{PO32_PARAM_MIX, 1.0f}}},
        {"band-pass noise", {{PO32_PARAM_MIX, 1.0f}, {PO32_PARAM_NFIL_MOD, 0.5f}}},
        {"high-pass noise", {{PO32_PARAM_MIX, 1.0f}, {PO32_PARAM_NFIL_MOD, 1.0f}}},
        {"mixed", {{PO32_PARAM_MIX, 0.3f}, {PO32_PARAM_OSC_DCY, 0.4f}}},
        {"mixed towards noise", {{PO32_PARAM_MIX, 0.8f}, {PO32_PARAM_NENV_DCY, 0.3f}}},
        {"eq boost", {{PO32_PARAM_EQ_GAIN, 0.75f}, {PO32_PARAM_EQ_FREQ, 0.45f}, {PO32_PARAM_MIX, 0.5f}}},
        {"eq cut", {{PO32_PARAM_EQ_GAIN, 0.2f}, {PO32_PARAM_EQ_FREQ, 0.3f}}},
        {"soft distortion", {{PO32_PARAM_DIST_AMT, 0.1f}, {PO32_PARAM_MIX, 0.5f}}},
        {"hard distortion", {{PO32_PARAM_DIST_AMT, 0.5f}, {PO32_PARAM_LEVEL, 0.6f}}},
        {"loud, clipped", {{PO32_PARAM_LEVEL, 1.0f}, {PO32_PARAM_OSC_WAVE, 1.0f}}},
    };
    const size_t count = 4096;
    for (const Case &c : cases) {
        po32_patch_params p = tone(c.changes);
        // 0.2 s is about 8820 samples, more than the 4096 compared, so got[i] is in bounds
        // throughout.
        std::vector<float> got = render(p, 127, 44100, 0.2f);
        std::vector<double> phases;
        std::vector<double> want = model(p, 44100, count, &phases);
        double worst = 0;
        for (size_t i = 0; i < count; i++) {
            // A saw jumps at its wrap; the model's phase may wrap one sample apart there.
            if (p.values[PO32_PARAM_OSC_WAVE] >= 2.0f / 3 && (phases[i] < 0.01 || phases[i] > 0.99))
                continue;
            worst = std::max(worst, std::fabs(got[i] - want[i]));
        }
        EXPECT_LT(worst, 1e-3) << c.what;
    }
}

TEST(Po32Synth, ModeThresholds) {
    const float third = 0.33333334f, two_thirds = 0.6666667f;
    // The neighbouring floats on each side of a threshold, the closest values that can tell "less
    // than" from "less than or equal".
    const float below_third = std::nextafter(third, 0.0f), above_third = std::nextafter(third, 1.0f);
    const float below_two = std::nextafter(two_thirds, 0.0f), above_two = std::nextafter(two_thirds, 1.0f);
    po32_synth_voice v;
    auto build = [&](po32_param_index index, float value) {
        po32_patch_params p = tone({{index, value}});
        // Initialising is enough, as the modes are read from the voice's fields without rendering.
        // Each call overwrites the one shared voice.
        po32_synth_voice_init(&v, 44100, &p, 127, 1.0f);
    };

    const struct { float value; int wave; } waves[] = {
        {0.0f, PO32_SYNTH_WAVE_SINE}, {below_third, PO32_SYNTH_WAVE_SINE},
        {third, PO32_SYNTH_WAVE_TRIANGLE}, {below_two, PO32_SYNTH_WAVE_TRIANGLE},
        {two_thirds, PO32_SYNTH_WAVE_SAW}, {1.0f, PO32_SYNTH_WAVE_SAW}};
    for (const auto &w : waves) {
        build(PO32_PARAM_OSC_WAVE, w.value);
        EXPECT_EQ(v.waveform, w.wave) << w.value;
    }

    // The third mode, noise, is the one where both flags are 0.
    const struct { float value; int decay, sine; } mods[] = {
        {below_third, 1, 0}, {third, 0, 1}, {below_two, 0, 1}, {two_thirds, 0, 0}};
    for (const auto &m : mods) {
        build(PO32_PARAM_MOD_MODE, m.value);
        EXPECT_EQ(v.mod_is_decay, m.decay) << m.value;
        EXPECT_EQ(v.mod_is_sine, m.sine) << m.value;
    }

    // Low-pass passes DC (b1 > 0), band-pass has b1 = 0, high-pass b1 < 0.
    const struct { float value; int sign; } filters[] = {
        {below_third, 1}, {third, 0}, {below_two, 0}, {two_thirds, -1}};
    for (const auto &f : filters) {
        build(PO32_PARAM_NFIL_MOD, f.value);
        // The difference of the two comparisons is the sign of b1: 1, 0 or -1.
        EXPECT_EQ((v.noise_filter.b1 > 0) - (v.noise_filter.b1 < 0), f.sign) << f.value;
    }

    // The noise envelope compares strictly: the thresholds themselves belong to the lower mode.
    const struct { float value; int lin, mod; } envs[] = {
        {third, 0, 0}, {above_third, 1, 0}, {two_thirds, 1, 0}, {above_two, 0, 1}};
    for (const auto &e : envs) {
        build(PO32_PARAM_NENV_MOD, e.value);
        EXPECT_EQ(v.nenv_is_lin, e.lin) << e.value;
        EXPECT_EQ(v.nenv_is_mod, e.mod) << e.value;
    }
}

// The oscillator's pitch, measured from the output, for modulation that must be off and for
// modulation held constant (Decay mode with modRate 0 keeps m = 1: 12 semitones up).
TEST(Po32Synth, PitchFollowsModulationDepth) {
    struct Case { float amount, sensitivity; int velocity; double ratio; };
    const Case cases[] = {
        {0.5f, 0.0f, 127, 1.0},    // modAmt 0.5: no depth at all
        {0.5625f, 1.0f, 64, 1.0},  // +12 semitones, but the velocity gain is 0
        {0.5625f, 1.0f, 127, 2.0}, // the same at full velocity
        {0.5625f, 0.0f, 0, 2.0},   // insensitive to velocity
        {0.4375f, 0.0f, 127, 0.5}, // -12 semitones
    };
    for (const Case &c : cases) {
        po32_patch_params p = tone({{PO32_PARAM_MOD_AMT, c.amount},
                                    {PO32_PARAM_MOD_VEL, c.sensitivity},
                                    {PO32_PARAM_MOD_RATE, 0.0f}});
        std::vector<float> out = render(p, c.velocity);
        // Measures from 0.1 s to the end of the one-second hit. Even at half pitch, about 220 Hz,
        // that spans nearly 200 periods, ample for the 0.2% tolerance.
        double f = measured_frequency(out, 44100, 4410, 44100);
        EXPECT_NEAR(f / base_frequency(p), c.ratio, 0.002 * c.ratio)
            << c.amount << " " << c.sensitivity << " " << c.velocity;
    }
}

// With modRate 0 the Noise modulator never takes in new noise: it holds the generator's first
// sample for the whole voice, so the pitch is steady at 2^(depth x -0.7841243).
TEST(Po32Synth, NoiseModulationAtRateZeroHoldsItsFirstValue) {
    po32_patch_params p = tone({{PO32_PARAM_MOD_MODE, 1.0f},
                                {PO32_PARAM_MOD_RATE, 0.0f},
                                {PO32_PARAM_MOD_AMT, 0.75f}}); // +24 semitones: 2 octaves
    po32_synth_voice v;
    po32_synth_voice_init(&v, 44100, &p, 127, 1.0f);
    // Initialisation itself draws the first noise value. Checking again after the render shows
    // that it was held throughout.
    EXPECT_EQ(v.mod_noise_value, -0.7841243f);
    std::vector<float> out(44100);
    uint64_t written;
    ASSERT_EQ(po32_synth_voice_render_f32(&v, out.data(), out.size(), &written), 0);
    EXPECT_EQ(v.mod_noise_value, -0.7841243f);
    double f = measured_frequency(out, 44100, 4410, 44100);
    // 2 octaves x -0.784 is about -1.57 octaves, a ratio of 0.337, so the 440 Hz tone sounds near
    // 148 Hz.
    double expected = base_frequency(p) * std::exp2(2.0 * -0.7841243);
    EXPECT_NEAR(f / expected, 1.0, 0.002);
}

TEST(Po32Synth, MixEndsSilenceTheOtherSource) {
    // Each variant alters only one source. At the end where that source is silent the output must
    // stay bit for bit equal, and at the other end it must change, which proves that the variant
    // is audible at all.
    const Values osc_variant = {{PO32_PARAM_OSC_WAVE, 1.0f}, {PO32_PARAM_OSC_FREQ, 0.2f}};
    const Values noise_variant = {{PO32_PARAM_NFIL_MOD, 1.0f}, {PO32_PARAM_NENV_DCY, 0.2f}};
    auto with = [](float mix, Values changes) {
        changes.push_back({PO32_PARAM_MIX, mix});
        // 60 x 0.5 - 49 - 2 = -21 dB, a factor of about 0.09, leaves room for both sources to add
        // up without clipping.
        changes.push_back({PO32_PARAM_LEVEL, 0.5f});
        return render(tone(changes), 127, 44100, 0.25f);
    };
    EXPECT_EQ(with(0.0f, {}), with(0.0f, noise_variant));
    EXPECT_NE(with(0.0f, {}), with(0.0f, osc_variant));
    EXPECT_EQ(with(1.0f, {}), with(1.0f, osc_variant));
    EXPECT_NE(with(1.0f, {}), with(1.0f, noise_variant));

    // At 0.5 both sources play at unity: the sum of the two ends.
    std::vector<float> osc = with(0.0f, {}), noise = with(1.0f, {}), both = with(0.5f, {});
    double worst = 0, loudest = 0;
    for (size_t i = 0; i < both.size(); i++) {
        worst = std::max(worst, std::fabs(static_cast<double>(both[i]) - (osc[i] + noise[i])));
        loudest = std::max(loudest, std::fabs(static_cast<double>(both[i])));
    }
    EXPECT_LT(worst, 1e-6);
    // Without a lower bound on the loudness, the sum check would also pass on near silence.
    EXPECT_GT(loudest, 0.05);
    EXPECT_LT(loudest, 1.0); // never clipped, or the sum would not hold
}

TEST(Po32Synth, EqualiserAndDistortionBypassThresholds) {
    const Values noisy = {{PO32_PARAM_MIX, 0.5f}};
    std::vector<float> plain = render(tone(noisy), 127, 44100, 0.25f);
    struct Case { po32_param_index index; float value; bool bypassed; };
    // The equaliser switches beyond 0.5 dB: 0.506 is 0.48 dB and bypassed, 0.507 is 0.56 dB and
    // active. Distortion needs an amount strictly above 0.01. Bypassed means that the samples are
    // identical, not merely close.
    const Case cases[] = {
        {PO32_PARAM_EQ_GAIN, 0.506f, true},  {PO32_PARAM_EQ_GAIN, 0.494f, true},
        {PO32_PARAM_EQ_GAIN, 0.507f, false}, {PO32_PARAM_EQ_GAIN, 0.493f, false},
        {PO32_PARAM_DIST_AMT, 0.01f, true},  {PO32_PARAM_DIST_AMT, 0.0101f, false},
    };
    for (const Case &c : cases) {
        Values changes = noisy;
        changes.push_back({c.index, c.value});
        std::vector<float> out = render(tone(changes), 127, 44100, 0.25f);
        EXPECT_EQ(out == plain, c.bypassed) << c.index << " " << c.value;
    }
}

TEST(Po32Synth, LevelBelowThresholdIsSilenceOfFullLength) {
    for (float level : {0.0f, 0.00009f, 0.001f /* -1049 dB */}) {
        std::vector<float> out = render(tone({{PO32_PARAM_LEVEL, level}, {PO32_PARAM_MIX, 0.5f}}));
        ASSERT_EQ(out.size(), 44100u);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; })) << level;
    }
    // 3 - 49 - 20 = -66 dB is very quiet but not zero, so the silence rule must not reach this far
    // up.
    std::vector<float> quiet = render(tone({{PO32_PARAM_LEVEL, 0.05f}}));
    EXPECT_TRUE(std::any_of(quiet.begin(), quiet.end(), [](float s) { return s != 0.0f; }));
}

TEST(Po32Synth, LinNoiseEnvelopeWithoutAttackStartsAtFullLevel) {
    // Looks only at sample 0. The high-pass passes the first noise value with a factor of about
    // 0.91, so that sample shows clearly whether the envelope starts at 1 or at 0.
    auto first_sample = [](float mode, float attack) {
        return render(tone({{PO32_PARAM_MIX, 1.0f},
                            {PO32_PARAM_NENV_MOD, mode},
                            {PO32_PARAM_NENV_ATK, attack},
                            {PO32_PARAM_NFIL_MOD, 1.0f}}),
                      127, 44100, 0.01f)[0];
    };
    float exp_full = first_sample(0.0f, 0.0f); // Exp without attack starts at 1000^0 = 1
    // If this were 0, the equality below could hold for two silent starts and prove nothing.
    ASSERT_NE(exp_full, 0.0f);
    EXPECT_EQ(first_sample(0.5f, 0.0f), exp_full);
    EXPECT_EQ(first_sample(0.5f, 0.3f), 0.0f); // with an attack, Lin rises from 0
}

namespace {
// Together these cover the three waveforms, pitch modulators and noise envelopes, with and without
// attacks, plus both distortion curves: an amount of 0.4 gives a drive of 12.8 and 0.05 gives
// 0.025.
const Values kVariety[] = {
    {},
    {{PO32_PARAM_OSC_WAVE, 1.0f}, {PO32_PARAM_MOD_AMT, 0.8f}, {PO32_PARAM_MOD_RATE, 0.6f}},
    {{PO32_PARAM_MOD_MODE, 0.5f}, {PO32_PARAM_MOD_AMT, 0.7f}, {PO32_PARAM_MOD_RATE, 0.5f},
     {PO32_PARAM_OSC_ATK, 0.3f}},
    {{PO32_PARAM_MOD_MODE, 1.0f}, {PO32_PARAM_MOD_AMT, 0.3f}, {PO32_PARAM_MOD_RATE, 0.7f},
     {PO32_PARAM_MIX, 0.5f}, {PO32_PARAM_NENV_MOD, 1.0f}, {PO32_PARAM_NENV_ATK, 0.2f}},
    {{PO32_PARAM_MIX, 0.6f}, {PO32_PARAM_NENV_MOD, 0.5f}, {PO32_PARAM_NENV_ATK, 0.3f},
     {PO32_PARAM_DIST_AMT, 0.4f}, {PO32_PARAM_EQ_GAIN, 0.8f}},
    {{PO32_PARAM_OSC_WAVE, 0.5f}, {PO32_PARAM_MIX, 0.4f}, {PO32_PARAM_NENV_MOD, 1.0f},
     {PO32_PARAM_NENV_DCY, 0.1f}, {PO32_PARAM_DIST_AMT, 0.05f}},
};
} // namespace

TEST(Po32Synth, ChunkedRenderingEqualsOneCall) {
    // 22051 is one more than the 22050 samples of the hit, so a single call must stop at the end
    // and report a short count.
    const uint64_t sizes[] = {1, 2, 3, 64, 1000, 4097, 22051};
    for (const Values &changes : kVariety) {
        po32_patch_params p = tone(changes);
        std::vector<float> whole = render(p, 100, 44100, 0.5f);
        for (uint64_t size : sizes) {
            po32_synth_voice v;
            po32_synth_voice_init(&v, 44100, &p, 100, 0.5f);
            std::vector<float> pieces(whole.size() + 10, 7.0f);
            uint64_t at = 0, written = 0;
            // A short count marks the end. When the chunk size divides the length, as 1, 2 and 3
            // do, one further call returns 0 samples and ends the loop. The size asked for may
            // exceed the room left in pieces, so the voice has to stop at its own length.
            do {
                ASSERT_EQ(po32_synth_voice_render_f32(&v, pieces.data() + at, size, &written), 0);
                at += written;
            } while (written == size);
            EXPECT_EQ(at, whole.size());
            pieces.resize(at);
            EXPECT_EQ(pieces, whole) << "chunk size " << size;
        }
    }
}

TEST(Po32Synth, ResetRendersTheSameHitAgain) {
    for (const Values &changes : kVariety) {
        po32_patch_params p = tone(changes);
        po32_synth_voice v;
        po32_synth_voice_init(&v, 48000, &p, 90, 0.3f);
        std::vector<float> first(v.length), second(v.length);
        uint64_t written;
        po32_synth_voice_render_f32(&v, first.data(), first.size(), &written);
        float extra;
        // Rendering past the end is not an error: it succeeds and writes nothing.
        EXPECT_EQ(po32_synth_voice_render_f32(&v, &extra, 1, &written), 0);
        EXPECT_EQ(written, 0u); // finished
        // Reset must restore whatever rendering changes, such as the position and noise generator,
        // without another init. Anything left over would make the second hit differ.
        po32_synth_voice_reset(&v);
        po32_synth_voice_render_f32(&v, second.data(), second.size(), &written);
        EXPECT_EQ(first, second);
    }
}

namespace {
bool all_in_range(const std::vector<float> &out) {
    return std::all_of(out.begin(), out.end(),
                       [](float s) { return std::isfinite(s) && s >= -1.0f && s <= 1.0f; });
}
} // namespace

TEST(Po32Synth, OutputStaysWithinRangeForRandomRecords) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> velocity(0, 127);
    for (int record = 0; record < 3000; record++) {
        po32_patch_params p;
        for (float &value : p.values) value = unit(random);
        std::vector<float> out = render(p, velocity(random), 44100, 0.1f);
        ASSERT_TRUE(all_in_range(out)) << "record " << record;
    }
}

// Every rate a hit may be rendered at, the full ten seconds, with values at and beyond the
// ends of their range: the output is finite and within -1..1 throughout.
TEST(Po32Synth, OutputStaysWithinRangeAtExtremeRatesAndValues) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 4);
    // Infinity is absent, but 1e30 is large enough to overflow a float if used as an exponent
    // unchecked.
    const float extremes[] = {0.0f, 1.0f, -3.0f, 4.0f, 1e30f};
    const uint32_t rates[] = {1, 7, 100, 999, 4000};
    for (int record = 0; record < 400; record++) {
        po32_patch_params p;
        for (float &value : p.values) value = extremes[pick(random)];
        // At a rate of 1 the ten seconds are just 10 samples. The 400 records spread evenly over
        // the five rates, 80 each.
        std::vector<float> out = render(p, 127, rates[record % 5], 10.0f);
        ASSERT_TRUE(all_in_range(out)) << "record " << record;
    }
    // With NaN in every parameter there is no meaningful sound to expect, yet the output still has
    // to be finite and in range.
    po32_patch_params nan_record;
    for (float &value : nan_record.values) value = NAN;
    EXPECT_TRUE(all_in_range(render(nan_record, 127, 100, 10.0f)));
}

// The sine modulator at rates below twice its frequency: the rotation is folded into one turn,
// so it stays on the unit circle and turns by the aliased angle.
TEST(Po32Synth, SineModulatorStaysOnTheUnitCircleAtLowRates) {
    for (uint32_t rate : {100u, 300u, 1000u, 3000u, 3999u}) {
        po32_patch_params p = tone({{PO32_PARAM_MOD_MODE, 0.5f},
                                    {PO32_PARAM_MOD_RATE, 1.0f},
                                    {PO32_PARAM_MOD_AMT, 1.0f}});
        po32_synth_voice v;
        po32_synth_voice_init(&v, rate, &p, 127, 10.0f);
        // Modulation rate 1 is 2000 Hz. At 3000 Hz that is 0.667 turns per sample, and subtracting
        // the nearest whole turn leaves -0.333, or -120 degrees. At 100 Hz it is exactly 20 turns,
        // so the rotation is none at all.
        double turns = 2000.0 / rate;
        double angle = 2 * kPi * (turns - std::round(turns));
        EXPECT_NEAR(v.mod_rotation_sine, std::sin(angle), 1e-5) << rate;
        EXPECT_NEAR(v.mod_rotation_cosine, std::cos(angle), 1e-5) << rate;
        std::vector<float> out(v.length);
        uint64_t written;
        po32_synth_voice_render_f32(&v, out.data(), out.size(), &written);
        // Rounding drifts it by about a millionth per sample, as at any rate.
        EXPECT_NEAR(v.mod_sine * v.mod_sine + v.mod_cosine * v.mod_cosine, 1.0, 0.05) << rate;
        EXPECT_TRUE(all_in_range(out));
        // The range check alone would accept a silent voice.
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float s) { return s != 0.0f; }));
    }
}

// The block renderer against the plain one-sample-at-a-time loop: every sample bit for bit the
// same, for random records (now and then with values outside 0..1), every mode, rates from
// 100 Hz to 192 kHz, and pieces of odd sizes that split blocks anywhere. The last records run
// the full ten seconds, where decays reach the subnormal range and the sine modulator drifts.
TEST(Po32Synth, BlockRendererMatchesTheSampleBySampleLoop) {
    std::mt19937 random(91);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> velocity(0, 127);
    std::uniform_int_distribution<int> piece(1, 700);
    const float odd[] = {-0.5f, 0.0f, 1.0f, 1.7f, 1e30f};
    const uint32_t rates[] = {100, 3000, 8000, 22050, 44100, 48000, 96000, 192000};
    for (int record = 0; record < 600; record++) {
        po32_patch_params p;
        for (float &value : p.values) {
            // Roughly one parameter in twenty takes an odd value; the rest are uniform in 0..1.
            value = unit(random) < 0.05f ? odd[random() % 5] : unit(random);
        }
        uint32_t rate = rates[record % 8];
        // Only the last ten records run long, which keeps the total time down.
        float seconds = record >= 590 ? 10.0f : 0.2f;
        int v = velocity(random);

        po32_synth_voice reference;
        po32_synth_voice_init(&reference, rate, &p, v, seconds);
        // Copied after init and before any rendering, so both voices start from identical state.
        po32_synth_voice blocks = reference;
        std::vector<float> want(reference.length), got(reference.length);
        uint64_t written = 0;
        ASSERT_EQ(po32_synth_reference_render(&reference, want.data(), want.size(), &written), 0);
        for (uint64_t at = 0; at < got.size(); at += written) {
            // Every third record goes through in one call, and the others in random pieces of 1 to
            // 700 samples. The min below keeps a piece inside the buffer.
            uint64_t size = record % 3 == 0 ? got.size() : static_cast<uint64_t>(piece(random));
            ASSERT_EQ(po32_synth_voice_render_f32(&blocks, got.data() + at,
                                                  std::min<uint64_t>(size, got.size() - at),
                                                  &written),
                      0);
        }
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
        // different.
        ASSERT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0)
            << "record " << record << " at " << rate << " Hz";
        ASSERT_EQ(blocks.position, reference.position);
    }
}
