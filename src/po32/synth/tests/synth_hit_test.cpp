#include "po32/synth/synth_hit.h"

#include "po/po32_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using voltane::po32::parse_mtdrum;
using voltane::po32::synth_hit;
using voltane::po32::trim_hit;

namespace {

// A short sine blip: 40 ms decay, oscillator only.
po32_patch_params blip(float level = 0.8f) {
    po32_patch_params p;
    po32_patch_params_zero(&p);
    p.values[PO32_PARAM_OSC_FREQ] = 0.45f;
    p.values[PO32_PARAM_OSC_DCY] = 0.2f;
    p.values[PO32_PARAM_MOD_AMT] = 0.5f;
    p.values[PO32_PARAM_EQ_GAIN] = 0.5f;
    p.values[PO32_PARAM_LEVEL] = level;
    return p;
}

std::vector<float> render_raw(const po32_patch_params &p, int velocity, uint32_t rate) {
    po32_synth synth;
    po32_synth_init(&synth, rate);
    std::vector<float> out(po32_synth_samples_for_duration(&synth, 10.0f));
    uint64_t written = 0;
    EXPECT_EQ(po32_synth_render(&synth, &p, velocity, out.data(), out.size(), &written, 10.0f), 0);
    return out;
}

} // namespace

TEST(SynthHit, RefusesVelocitiesAndRatesOutOfRange) {
    const struct { int32_t velocity; uint32_t rate; const char *error; } cases[] = {
        {128, 44100, "velocity out of range (0..127)"},
        {-1, 44100, "velocity out of range (0..127)"},
        {std::numeric_limits<int32_t>::min(), 44100, "velocity out of range (0..127)"},
        {100, 0, "synth reported 0 samples for duration"},
        {100, 192001, "sampleRate out of range (1..192000)"},
        {100, 4294967295u, "sampleRate out of range (1..192000)"},
    };
    for (const auto &c : cases) {
        auto result = synth_hit(blip(), c.velocity, c.rate);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, c.error) << c.velocity << " " << c.rate;
        EXPECT_TRUE(result.samples.empty());
    }
    for (int32_t velocity : {0, 127}) EXPECT_TRUE(synth_hit(blip(), velocity, 44100).ok());
    auto top = synth_hit(blip(), 100, 192000);
    ASSERT_TRUE(top.ok());
    EXPECT_GT(top.samples.size(), 1u);
}

TEST(SynthHit, SilenceIsOneZeroSample) {
    auto result = synth_hit(blip(0.0f), 100, 44100);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.samples, std::vector<float>{0.0f});
}

// At 44100 Hz the hit ends 220 samples after it last exceeds -60 dB of its peak, and those
// 220 samples fade linearly to exactly 0; everything before them is the render untouched.
TEST(SynthHit, TrimsFiveMillisecondsAfterSixtyDecibelsDown) {
    po32_patch_params p = blip();
    std::vector<float> raw = render_raw(p, 100, 44100);
    auto result = synth_hit(p, 100, 44100);
    ASSERT_TRUE(result.ok());
    const std::vector<float> &hit = result.samples;

    float peak = 0;
    for (float s : raw) peak = std::max(peak, std::fabs(s));
    size_t kept = 0;
    for (size_t i = 0; i < raw.size(); i++) {
        if (std::fabs(raw[i]) > 0.001f * peak) kept = i + 1;
    }
    ASSERT_GT(kept, 1000u);
    ASSERT_LT(kept + 220, raw.size());
    ASSERT_EQ(hit.size(), kept + 220);
    for (size_t i = 0; i < kept; i++) ASSERT_EQ(hit[i], raw[i]) << i;
    for (size_t j = 0; j < 220; j++) {
        ASSERT_FLOAT_EQ(hit[kept + j], raw[kept + j] * (1.0f - (j + 1) / 220.0f)) << j;
    }
    EXPECT_EQ(hit.back(), 0.0f);
}

// 100 Hz is far below what the voice is made for; the fade is a single sample and the sine
// modulator at full rate must still give finite samples.
TEST(SynthHit, LowRatesFadeOneSampleAndStayFinite) {
    po32_patch_params p = blip();
    p.values[PO32_PARAM_OSC_FREQ] = 0.0f;
    p.values[PO32_PARAM_OSC_DCY] = 0.6f;
    p.values[PO32_PARAM_MOD_MODE] = 0.5f;
    p.values[PO32_PARAM_MOD_RATE] = 0.99f;
    p.values[PO32_PARAM_MOD_AMT] = 0.9f;
    auto result = synth_hit(p, 127, 100);
    ASSERT_TRUE(result.ok());
    ASSERT_GT(result.samples.size(), 2u);
    for (float s : result.samples) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0f);
    EXPECT_EQ(result.samples.back(), 0.0f);
    EXPECT_NE(result.samples[result.samples.size() - 2], 0.0f);
}

TEST(SynthHit, TrimEdgeCases) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char *what;
        std::vector<float> in;
        uint32_t rate;
        std::vector<float> out;
    } cases[] = {
        {"empty", {}, 44100, {0.0f}},
        {"all zero", {0, 0, 0}, 44100, {0.0f}},
        {"only NaN", {nan, nan}, 44100, {0.0f}},
        // Peak 1 (NaN ignored): kept up to the 0.5, then 2 more samples (5 ms at 400 Hz),
        // which fade by 1/2 and to 0.
        {"NaN ignored", {nan, 1, 0.5f, 0.0005f, 0.0001f, 0}, 400, {nan, 1, 0.5f, 0.00025f, 0.0f}},
        // The fade runs past the end: the whole render is kept, its last 2 samples faded.
        {"fade past the end", {1, 1, 1}, 400, {1, 0.5f, 0.0f}},
        // A single kept sample at 100 Hz: fade length 1, so it becomes 0.
        {"one sample", {-0.5f}, 100, {0.0f}},
    };
    for (const auto &c : cases) {
        std::vector<float> got = trim_hit(c.in, c.rate);
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            if (std::isnan(c.out[i])) EXPECT_TRUE(std::isnan(got[i])) << c.what;
            else EXPECT_EQ(got[i], c.out[i]) << c.what << " " << i;
        }
    }
}

TEST(SynthHit, ParsesMtdrumText) {
    auto saw = parse_mtdrum("OscWave: Saw\n");
    ASSERT_TRUE(saw.ok());
    for (int i = 0; i < PO32_PARAM_COUNT; i++) {
        EXPECT_EQ(saw.params.values[i], i == PO32_PARAM_OSC_WAVE ? 1.0f : 0.0f) << i;
    }
    for (const char *text : {"Name: Kick\n# nothing the voice knows\nPan: 0", ""}) {
        auto none = parse_mtdrum(text);
        EXPECT_EQ(none.error, "mtdrum parse failed (status -5)") << text;
    }
}
