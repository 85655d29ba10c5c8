/*
 * Keeps recent sample magnitudes in one ring per channel and turns the largest of each into a
 * meter level. New frames overwrite the oldest slots, and a reading scans the whole ring, where
 * slots not yet written count as silence.
 */
#include "audio_io/level_meter.h"

#include <algorithm>
#include <cmath>

namespace voltane::audio_io {

float level_from_peak(float peak) {
    // Written this way round to catch NaN too, and to keep zero away from log10.
    if (!(peak > 0.0f))
        return 0.0f;
    // A peak of 0.1 is -20 dB, giving 40 / 60, about 0.67.
    const float level = (20.0f * std::log10(peak) + 60.0f) / 60.0f;
    return std::clamp(level, 0.0f, 1.0f);
}

PeakWindow::PeakWindow(int channels) : channels_(channels) {}

void PeakWindow::push(const float *interleaved, std::size_t frames) {
    // Only the newest kFrames frames can matter.
    if (frames > kFrames) {
        // For 1000 stereo frames this skips 744 * 2 = 1488 floats.
        interleaved += (frames - kFrames) * channels_;
        frames = kFrames;
    }
    for (std::size_t frame = 0; frame < frames; frame++) {
        for (int channel = 0; channel < channels_; channel++)
            magnitudes_[channel][next_] = std::fabs(interleaved[frame * channels_ + channel]);
        next_ = (next_ + 1) % kFrames;
    }
}

std::array<float, 2> PeakWindow::levels() const {
    std::array<float, 2> levels{};
    for (int channel = 0; channel < channels_; channel++) {
        const auto &held = magnitudes_[channel];
        levels[channel] = level_from_peak(*std::max_element(held.begin(), held.end()));
    }
    if (channels_ == 1)
        levels[1] = levels[0];
    return levels;
}

} // namespace voltane::audio_io
