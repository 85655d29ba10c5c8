// The samples of one take, kept in fixed-size chunks so a long take never needs one huge block
// of memory nor a copy of everything when it grows. Holds at most a given number of frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace voltane::audio_io {

class SampleSpool {
  public:
    static constexpr std::size_t kChunkFrames = 1 << 16;

    SampleSpool(int channels, std::uint64_t max_frames);

    // Appends interleaved frames up to the cap; returns how many were kept.
    std::size_t append(const float *interleaved, std::size_t frames);
    std::uint64_t frames() const { return frames_; }
    int channels() const { return channels_; }
    bool full() const { return frames_ == max_frames_; }
    // The sample of `channel` in `frame` (below frames()).
    float at(std::uint64_t frame, int channel) const {
        return chunks_[frame / kChunkFrames][(frame % kChunkFrames) * channels_ + channel];
    }
    // Frames [first, first + count) (within frames()), interleaved.
    std::vector<float> samples(std::uint64_t first, std::uint64_t count) const;

  private:
    int channels_;
    std::uint64_t max_frames_;
    std::uint64_t frames_ = 0;
    std::vector<std::unique_ptr<float[]>> chunks_;
};

} // namespace voltane::audio_io
