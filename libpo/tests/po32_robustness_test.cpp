// The demodulator against recordings as they arrive: noise, clock offset, low level, DC offset
// and silence around the transfer. Each test asserts a condition with margin below the measured
// limit and prints the limit it finds where that is cheap to measure.
#include "po/po32.h"
#include "support/po32_signals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using po32test::decode;
using po32test::render;

namespace {

// Requires both a good status and an exact match with the bytes that were rendered, so a single
// wrong byte counts as a failure.
bool decodes_to(const std::vector<float> &samples, float rate, const std::vector<uint8_t> &frame) {
    po32test::Decoded decoded = decode(samples, rate);
    return decoded.status == PO32_OK && decoded.clean() == frame;
}

} // namespace

TEST(Po32Robustness, FullKitDecodesInWhiteNoiseAtZeroDecibels) {
    // SNR is carrier power (0.5) over noise power across the whole band.
    std::vector<uint8_t> frame = po32test::full_kit_frame(21);
    for (uint32_t rate : {44100u, 48000u}) {
        std::vector<float> clean = render(frame, rate);
        for (uint32_t seed = 1; seed <= 4; seed++) {
            // Noise goes onto a fresh copy, so it does not build up from seed to seed.
            std::vector<float> noisy = clean;
            po32test::add_white_noise(noisy, 0.0, 0.5, seed);
            EXPECT_TRUE(decodes_to(noisy, static_cast<float>(rate), frame))
                << rate << " Hz, noise seed " << seed;
        }
    }
}

TEST(Po32Robustness, LowestSignalToNoiseRatio) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(22);
    std::vector<float> clean = render(frame, 44100);
    double lowest = 10.0;
    // Walks down in half-decibel steps, which are exact in binary, and stops at the first failure.
    // The result is the end of an unbroken run of successes, and it stays at 10 if even the first
    // step fails, which the final check then reports.
    for (double snr = 10.0; snr >= -10.0; snr -= 0.5) {
        std::vector<float> noisy = clean;
        po32test::add_white_noise(noisy, snr, 0.5, 99);
        if (!decodes_to(noisy, 44100, frame))
            break;
        lowest = snr;
    }
    RecordProperty("lowest_snr_db", std::to_string(lowest));
    std::printf("full kit at 44100 Hz decodes down to %.1f dB SNR\n", lowest);
    EXPECT_LE(lowest, 0.0);
}

TEST(Po32Robustness, ClockOffsets) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(23);
    std::vector<float> clean = render(frame, 44100);
    for (double ppm : {-500.0, -100.0, 100.0, 500.0}) {
        // The decoder is still told 44100 Hz, so the resampling appears to it as a clock error:
        // 500 ppm is a ratio of 1.0005.
        EXPECT_TRUE(decodes_to(po32test::resample(clean, 1.0 + ppm * 1e-6), 44100, frame))
            << ppm << " ppm";
    }
}

TEST(Po32Robustness, LowLevelAndDcOffset) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(24);
    std::vector<float> clean = render(frame, 44100);
    struct Case {
        float gain, offset;
    };
    // Level and offset are tried separately first, then together. A gain of 0.001 is 60 dB down.
    for (Case c : {Case{0.05f, 0.0f}, Case{0.001f, 0.0f}, Case{1.0f, 0.5f}, Case{1.0f, -10.0f},
                   Case{0.05f, 0.2f}}) {
        std::vector<float> samples = clean;
        for (float &v : samples)
            v = v * c.gain + c.offset;
        EXPECT_TRUE(decodes_to(samples, 44100, frame)) << c.gain << " x + " << c.offset;
    }
}

TEST(Po32Robustness, SilenceAndNoiseAroundTheTransfer) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(25);
    std::vector<float> clean = render(frame, 48000);
    // The lead shifts where the transfer begins, from a few samples to a full second at 48000 Hz.
    for (size_t lead : {size_t{17}, size_t{12345}, size_t{48000}}) {
        std::vector<float> samples(lead, 0.0f);
        samples.insert(samples.end(), clean.begin(), clean.end());
        samples.insert(samples.end(), 24000, 0.0f);
        EXPECT_TRUE(decodes_to(samples, 48000, frame)) << "silence " << lead;
        // Added after the padding, so the silent stretches get noise too and the decoder has to
        // find the start in it. The lead doubles as the noise seed.
        po32test::add_white_noise(samples, 10.0, 0.5, static_cast<uint32_t>(lead));
        EXPECT_TRUE(decodes_to(samples, 48000, frame)) << "noise floor, lead " << lead;
    }
}

TEST(Po32Robustness, EverythingAtOnce) {
    // 100 ppm fast, 5 % level, DC, and noise 3 dB below the carrier at that level.
    std::vector<uint8_t> frame = po32test::full_kit_frame(26);
    std::vector<float> samples = po32test::resample(render(frame, 44100), 1.0001);
    for (float &v : samples)
        v = v * 0.05f + 0.2f;
    // Power scales with the square of the gain, so the carrier power passed in is 0.5 * 0.05 *
    // 0.05 = 0.00125. The noise must follow the scaling loop, or it would be turned down along
    // with the signal.
    po32test::add_white_noise(samples, 3.0, 0.5 * 0.05 * 0.05, 4);
    EXPECT_TRUE(decodes_to(samples, 44100, frame));
}
