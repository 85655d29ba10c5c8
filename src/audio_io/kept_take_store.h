// The takes that stopped and wait for the page, their samples kept here so that neither the
// page nor a decode has to carry them through the web view: the page asks for the part it needs,
// when it needs it, and the decode commands read them by id (commands/kept_takes.h).
//
// Takes are kept until the page discards them or until later takes push them out: a new take
// makes room for itself, so at most kMaxTakes finished takes are ever held beside the one
// recording.
#pragma once

#include "audio_io/capture_take.h"
#include "commands/kept_takes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace voltane::audio_io {

// Frames of a kept take, interleaved.
struct KeptFrames {
    int sample_rate = 0;
    int channels = 0;
    std::uint64_t frames = 0;
    std::vector<float> samples;
};

// Where the sound is in a stretch of a take, for cutting the silence around it.
struct SpanMeasure {
    // The first and last frame of the stretch in which some channel reaches the threshold.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> loud;
    // The largest sample magnitude of the stretch, any channel.
    float peak = 0;
};

class KeptTakeStore : public commands::KeptTakes {
  public:
    // Enough for the takes a page combines and one more that it set aside.
    static constexpr std::size_t kMaxTakes = 4;

    void keep(std::uint32_t id, CapturedAudio audio);
    // Drops the oldest takes until one more fits under the cap.
    void make_room();
    // Whether the take was kept (and is gone now).
    bool drop(std::uint32_t id);

    // The interleaved frames of a kept take (all of them when `frames` is absent).
    Result<KeptFrames> read(const commands::KeptTakeRef &take) const;
    Result<SpanMeasure> measure(const commands::KeptTakeRef &take, float threshold) const;
    Result<commands::SampleInput> first_channel(const commands::KeptTakeRef &take) const override;

  private:
    struct Found {
        std::shared_ptr<const CapturedAudio> audio;
        commands::FrameSpan frames;
    };
    // The take and the frames asked for, checked against its length.
    Result<Found> find(const commands::KeptTakeRef &take) const;

    mutable std::mutex mutex_; // guards the list only; the samples are never changed once kept
    std::deque<std::pair<std::uint32_t, std::shared_ptr<const CapturedAudio>>> takes_; // oldest first
};

} // namespace voltane::audio_io
