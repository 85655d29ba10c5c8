/*
 * Holds finished takes in a short queue, oldest at the front, and serves stretches of them by id.
 * Each reader goes through find, which holds the lock just long enough to copy a shared pointer
 * and then checks the requested frames, so samples are copied and measured unlocked. A take
 * dropped or pushed out meanwhile stays alive until that reader is done. Unknown ids and
 * out-of-range spans come back as errors.
 */
#include "audio_io/kept_take_store.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace voltane::audio_io {

using commands::FrameSpan;
using commands::KeptTakeRef;

void KeptTakeStore::keep(std::uint32_t id, CapturedAudio audio) {
    auto kept = std::make_shared<const CapturedAudio>(std::move(audio));
    std::lock_guard lock(mutex_);
    // An id kept before is replaced and moves to the newest place, so one id never appears twice.
    std::erase_if(takes_, [id](const auto &take) { return take.first == id; });
    takes_.emplace_back(id, std::move(kept));
    while (takes_.size() > kMaxTakes) takes_.pop_front();
}

// Stops one below the cap, unlike keep: with four takes held, the oldest goes and three remain.
void KeptTakeStore::make_room() {
    std::lock_guard lock(mutex_);
    while (takes_.size() >= kMaxTakes) takes_.pop_front();
}

bool KeptTakeStore::drop(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    return std::erase_if(takes_, [id](const auto &take) { return take.first == id; }) > 0;
}

Result<KeptTakeStore::Found> KeptTakeStore::find(const KeptTakeRef &take) const {
    std::shared_ptr<const CapturedAudio> audio;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find_if(takes_.begin(), takes_.end(), [&](const auto &kept) { return kept.first == take.id; });
        if (found != takes_.end()) audio = found->second;
    }
    const std::string name = "audio take " + std::to_string(take.id);
    if (!audio)
        return fail(name + " isn't kept any more: it was discarded, or later takes took its place");
    const std::uint64_t held = audio->samples.frames();
    const FrameSpan frames = take.frames.value_or(FrameSpan{0, held});
    // The end is exclusive: with 1000 frames held, 0-1000 and the empty 1000-1000 pass, while
    // 900-1001 fails.
    if (frames.start > frames.end || frames.end > held)
        return fail("frames " + std::to_string(frames.start) + "-" + std::to_string(frames.end) + " lie outside " +
                    name + ", which holds " + std::to_string(held) + " frames");
    return Found{std::move(audio), frames};
}

Result<KeptFrames> KeptTakeStore::read(const KeptTakeRef &take) const {
    auto found = find(take);
    if (!found) return fail(found.error());
    const CapturedAudio &audio = *found->audio;
    const std::uint64_t count = found->frames.end - found->frames.start;
    return KeptFrames{audio.sample_rate, audio.channels, count, audio.samples.samples(found->frames.start, count)};
}

Result<SpanMeasure> KeptTakeStore::measure(const KeptTakeRef &take, float threshold) const {
    auto found = find(take);
    if (!found) return fail(found.error());
    const CapturedAudio &audio = *found->audio;
    SpanMeasure measure;
    // For the span 100-200 with only frames 120 and 150 reaching the threshold, loud becomes (120,
    // 150), both inclusive, unlike the span's end. It stays empty when no frame reaches the
    // threshold, while peak still counts the quieter frames.
    for (std::uint64_t frame = found->frames.start; frame < found->frames.end; frame++) {
        float loudest = 0;
        for (int c = 0; c < audio.channels; c++)
            loudest = std::max(loudest, std::fabs(audio.samples.at(frame, c)));
        measure.peak = std::max(measure.peak, loudest);
        if (loudest < threshold) continue;
        if (!measure.loud) measure.loud.emplace(frame, frame);
        measure.loud->second = frame;
    }
    return measure;
}

Result<commands::SampleInput> KeptTakeStore::first_channel(const KeptTakeRef &take) const {
    auto found = find(take);
    if (!found) return fail(found.error());
    const CapturedAudio &audio = *found->audio;
    commands::SampleInput input;
    input.sample_rate = audio.sample_rate;
    input.samples.reserve(found->frames.end - found->frames.start);
    for (std::uint64_t frame = found->frames.start; frame < found->frames.end; frame++)
        input.samples.push_back(audio.samples.at(frame, 0));
    return input;
}

} // namespace voltane::audio_io
