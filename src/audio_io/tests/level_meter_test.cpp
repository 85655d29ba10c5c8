/*
 * Checks how a peak amplitude becomes a meter level from 0 to 1, and which frames PeakWindow takes
 * that peak from. The first test fixes the scale through level_from_peak(); the window tests then
 * push interleaved blocks and compare levels() with values on that scale.
 */
#include "audio_io/level_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace voltane::audio_io;

namespace {

// Amplitude for a decibel value relative to 1.0: -6 dB gives 10^(-0.3), about 0.501.
float dbfs(float decibels) {
    return std::pow(10.0f, decibels / 20.0f);
}

TEST(LevelMeter, MapsThePeakOntoSixtyDecibels) {
    struct Case {
        float peak;
        float level;
    };
    // The expected level is 1 + dB/60 held within 0 to 1, so -6 dB gives 0.9. A zero peak has no
    // finite decibel value and must still give 0.
    for (const Case &c : std::vector<Case>{{0.0f, 0.0f},
                                           {dbfs(-90.0f), 0.0f},
                                           {dbfs(-60.0f), 0.0f},
                                           {dbfs(-30.0f), 0.5f},
                                           {dbfs(-6.0f), 0.9f},
                                           {1.0f, 1.0f},
                                           {1.5f, 1.0f}})
        EXPECT_NEAR(level_from_peak(c.peak), c.level, 1e-5) << "peak " << c.peak;
}

TEST(LevelMeter, ReadsTheLast256FramesOfEachChannel) {
    PeakWindow window(2);
    // A loud left frame, then 255 quiet frames: still within the window.
    std::vector<float> frames = {1.0f, dbfs(-30.0f)};
    for (int i = 0; i < 255; i++)
        frames.insert(frames.end(), {0.01f, -0.001f});
    // The count is in frames, not samples: 512 floats over 2 channels make 256.
    window.push(frames.data(), frames.size() / 2);
    EXPECT_NEAR(window.levels()[0], 1.0f, 1e-5);
    EXPECT_NEAR(window.levels()[1], 0.5f, 1e-5);

    // One more frame pushes the loud one out; negative samples count by their magnitude.
    const float quiet[] = {-0.01f, 0.0f};
    window.push(quiet, 1);
    EXPECT_NEAR(window.levels()[0], level_from_peak(0.01f), 1e-5);
    EXPECT_NEAR(window.levels()[1], level_from_peak(0.001f), 1e-5);
}

TEST(LevelMeter, AMonoWindowReadsTheSameOnBothSidesAndABigBlockKeepsItsTail) {
    PeakWindow window(1);
    std::vector<float> block(1000, 0.001f);
    block[0] = 1.0f; // older than the last 256 frames of the block
    // The window covers frames 744 to 999, so this one counts, whatever its sign.
    block[900] = -dbfs(-30.0f);
    window.push(block.data(), block.size());
    const auto levels = window.levels();
    EXPECT_NEAR(levels[0], 0.5f, 1e-5);
    EXPECT_EQ(levels[0], levels[1]);
}

} // namespace
