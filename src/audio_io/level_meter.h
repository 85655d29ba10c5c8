// The input level shown while recording: the peak magnitude of the last 256 frames of each
// channel, mapped to 0..1 on a 60 dB scale.
#pragma once

#include <array>
#include <cstddef>

namespace voltane::audio_io {

// clamp((20·log10(peak) + 60) / 60, 0, 1); silence and anything at or below −60 dBFS read 0.
float level_from_peak(float peak);

// Remembers the last 256 frames of up to two channels as they stream past, so a level can be
// read at any moment whatever the size of the blocks delivered.
class PeakWindow {
  public:
    static constexpr std::size_t kFrames = 256;

    explicit PeakWindow(int channels);

    // Takes `frames` interleaved frames of the window's channel count.
    void push(const float *interleaved, std::size_t frames);
    // The level of each channel over the frames held; a mono window reads the same on both.
    std::array<float, 2> levels() const;

  private:
    int channels_;
    std::array<std::array<float, kFrames>, 2> magnitudes_{};
    std::size_t next_ = 0;
};

} // namespace voltane::audio_io
