/*
 * Copies interleaved float frames into chunks of 65536 frames and back out into one vector. append
 * fills the last chunk before it adds another, so frame n sits in chunk n / 65536 at offset n %
 * 65536, which is how samples finds it again. Nothing here locks.
 */
#include "audio_io/sample_spool.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace voltane::audio_io {

static_assert(std::endian::native == std::endian::little, "samples are handed over as they lie in memory");

SampleSpool::SampleSpool(int channels, std::uint64_t max_frames)
    : channels_(channels), max_frames_(max_frames) {}

std::size_t SampleSpool::append(const float *interleaved, std::size_t frames) {
    // frames_ never passes max_frames_, so the subtraction cannot wrap; a full spool keeps 0
    // frames.
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(frames, max_frames_ - frames_));
    std::size_t done = 0;
    while (done < kept) {
        // Offset 0 means there is no chunk yet or the last one is full. With 65530 frames held, 10
        // more go 6 into the old chunk and 4 into a new one.
        const std::size_t offset = frames_ % kChunkFrames;
        if (offset == 0)
            chunks_.push_back(std::make_unique<float[]>(kChunkFrames * channels_));
        const std::size_t step = std::min(kept - done, kChunkFrames - offset);
        std::memcpy(chunks_.back().get() + offset * channels_, interleaved + done * channels_,
                    step * channels_ * sizeof(float));
        done += step;
        frames_ += step;
    }
    return kept;
}

std::vector<float> SampleSpool::samples(std::uint64_t first, std::uint64_t count) const {
    std::vector<float> samples(count * channels_);
    float *out = samples.data();
    for (std::uint64_t frame = first; frame < first + count;) {
        const std::uint64_t offset = frame % kChunkFrames;
        const std::uint64_t step = std::min(first + count - frame, kChunkFrames - offset);
        std::memcpy(out, chunks_[frame / kChunkFrames].get() + offset * channels_, step * channels_ * sizeof(float));
        out += step * channels_;
        frame += step;
    }
    return samples;
}

} // namespace voltane::audio_io
