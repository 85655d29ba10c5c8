// DPSK modulator: sample counts, refusals, block rendering, amplitude and symbol boundaries.
#include "po/po32.h"
#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> random_bytes(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count);
    // Only the low 8 bits of each draw are kept. The standard fixes the output of mt19937 for a
    // given seed, so the bytes are the same on every platform.
    for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

} // namespace

TEST(Po32Modulator, SampleCounts) {
    // 133 bytes are 1064 bits of 36.69 samples each, 39039.4 in all, rounded up so that the last
    // bit is complete.
    EXPECT_EQ(po32_render_sample_count(133, 44100), 39040u);
    EXPECT_EQ(po32_render_sample_count(133, 0), 0u);
    EXPECT_EQ(po32_render_sample_count(0, 44100), 0u);
    // One bit at 44100 Hz lasts 36.69 samples, so a single byte needs 294.
    EXPECT_EQ(po32_render_sample_count(1, 44100), 294u);
    // The bit count of such a frame does not fit in size_t. The result has to stick at the
    // maximum, because a wrapped small number would pass for a usable buffer size.
    EXPECT_EQ(po32_render_sample_count(SIZE_MAX, 44100), SIZE_MAX);
}

TEST(Po32Modulator, RefusesMissingArgumentsAndShortOutput) {
    std::vector<uint8_t> frame = po32test::build_frame({});
    size_t count = po32_render_sample_count(frame.size(), 44100);
    // 7.0 lies outside the carrier's range of -1 to 1, so even a single rendered sample would be
    // visible in the buffer.
    std::vector<float> out(count, 7.0f);
    EXPECT_EQ(po32_render_dpsk_f32(frame.data(), frame.size(), 0, out.data(), count),
              PO32_ERR_INVALID);
    EXPECT_EQ(po32_render_dpsk_f32(nullptr, frame.size(), 44100, out.data(), count),
              PO32_ERR_INVALID);
    EXPECT_EQ(po32_render_dpsk_f32(frame.data(), frame.size(), 44100, nullptr, count),
              PO32_ERR_INVALID);
    EXPECT_EQ(po32_render_dpsk_f32(frame.data(), frame.size(), 44100, out.data(), count - 1),
              PO32_ERR_BUFFER);
    EXPECT_EQ(out[0], 7.0f) << "a refused render writes nothing";

    po32_modulator modulator;
    // Init has no status to check here, so a zero rate comes to light at the first render call,
    // which also has to reset the stale 99.
    po32_modulator_init(&modulator, frame.data(), frame.size(), 0);
    size_t rendered = 99;
    EXPECT_EQ(po32_modulator_render_f32(&modulator, out.data(), count, &rendered),
              PO32_ERR_INVALID);
    EXPECT_EQ(rendered, 0u);
    po32_modulator_init(&modulator, frame.data(), frame.size(), 44100);
    EXPECT_EQ(po32_modulator_render_f32(&modulator, out.data(), count, nullptr), PO32_ERR_INVALID);
}

TEST(Po32Modulator, BlocksOfAnySizeGiveTheSameSamples) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(3);
    std::vector<float> whole = po32test::render(frame, 48000);
    // One symbol at 48000 Hz is about 39.94 samples: 1, 2 and 37 stay below it, the larger blocks
    // span many symbols, and the last size leaves a single sample for the second call.
    for (size_t block :
         {size_t{1}, size_t{2}, size_t{37}, size_t{1000}, size_t{4096}, whole.size() - 1}) {
        po32_modulator modulator;
        po32_modulator_init(&modulator, frame.data(), frame.size(), 48000);
        std::vector<float> pieces;
        std::vector<float> chunk(block);
        size_t rendered = 0;
        do {
            ASSERT_EQ(po32_modulator_render_f32(&modulator, chunk.data(), block, &rendered),
                      PO32_OK);
            pieces.insert(pieces.end(), chunk.begin(), chunk.begin() + static_cast<long>(rendered));
        } while (rendered > 0);
        ASSERT_EQ(pieces.size(), whole.size()) << "block " << block;
        // Exact equality of floats requires the oscillator and symbol position to carry over
        // between calls without being recomputed at block starts.
        EXPECT_EQ(pieces, whole) << "block " << block;
    }
}

TEST(Po32Modulator, CarrierStaysAtUnitPeak) {
    std::vector<float> samples = po32test::render(po32test::full_state_frame(5), 44100);
    float peak = 0.0f;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f + 1e-5f);
    EXPECT_GE(peak, 0.999f);
    // The first preamble bit is a 1 and the polarity starts at 0: a negative carrier.
    EXPECT_LT(samples[0], 0.0f);
}

TEST(Po32Modulator, CarrierRotationMatchesTheTrueAngle) {
    for (uint32_t rate : {8000u, 22050u, 44100u, 48000u, 96000u, 192000u}) {
        float s = 0, c = 0;
        po32_carrier_rotation(PO32_SYMBOL_RATE / static_cast<float>(rate), &s, &c);
        // The carrier makes three cycles per bit, about 3606 Hz, or 0.514 radians per sample at
        // 44100 Hz. At 8000 Hz the step is 2.83, still below pi, so atan2 returns it without
        // wrapping.
        double wanted = 2.0 * std::acos(-1.0) * 3.0 * 1201.923095703125 / rate;
        double got = std::atan2(static_cast<double>(s), static_cast<double>(c));
        EXPECT_LT(std::fabs(got - wanted) / wanted, 1e-4) << rate;
        // Sine and cosine must form a vector of length 1, since a rotation applied sample after
        // sample would otherwise make the amplitude grow or fade.
        EXPECT_NEAR(static_cast<double>(s) * s + static_cast<double>(c) * c, 1.0, 1e-5) << rate;
    }
}

TEST(Po32Modulator, CarrierInvertsExactlyWhereAZeroBitStarts) {
    // Against a frame of all ones (no inversion ever) the same oscillator gives the same
    // magnitudes, so each sample's ratio to it reads the polarity directly.
    const uint32_t rate = 44100;
    std::vector<uint8_t> frame = random_bytes(300, 9);
    std::vector<uint8_t> ones(frame.size(), 0xFF);
    std::vector<float> signal = po32test::render(frame, rate);
    std::vector<float> reference = po32test::render(ones, rate);

    std::vector<size_t> changes;
    bool inverted = false;
    for (size_t n = 0; n < signal.size(); n++) {
        ASSERT_EQ(std::fabs(signal[n]), std::fabs(reference[n])) << n;
        // A zero sample has no sign to compare, so it is skipped and the polarity found before it
        // stays in force.
        if (reference[n] == 0.0f)
            continue;
        // The signs differ exactly while the signal is inverted against the reference. Each 0 bit
        // toggles this state, so a run of zeros gives one change per bit.
        bool now = (signal[n] < 0) != (reference[n] < 0);
        if (now != inverted)
            changes.push_back(n);
        inverted = now;
    }
    std::vector<size_t> zero_bits;
    for (size_t k = 1; k < frame.size() * 8; k++) { // bit 0 needs no inversion to start
        // Bits leave each byte lowest first: bit 10 is bit 2 of byte 1.
        if (((frame[k / 8] >> (k % 8)) & 1) == 0)
            zero_bits.push_back(k);
    }
    // Bit 0 being a 0 or not only sets the starting polarity of the reference comparison.
    if ((frame[0] & 1) == 0) {
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.front(), 0u);
        changes.erase(changes.begin());
    }
    ASSERT_EQ(changes.size(), zero_bits.size());
    const double samples_per_bit = rate / 1201.923095703125;
    for (size_t j = 0; j < zero_bits.size(); j++) {
        // A change shows at the first sample after the boundary: bit 2 begins at 73.38, so its
        // change appears at sample 74. That rounding is why one sample of tolerance is allowed.
        EXPECT_NEAR(static_cast<double>(changes[j]), zero_bits[j] * samples_per_bit, 1.0)
            << "zero bit " << zero_bits[j];
    }
}
