/*
 * Exercises KeptTakeStore directly, with takes built from known samples and no audio running.
 * take_of fills a spool and wraps it as a take, ramps gives each frame its own values so that a
 * shifted read shows, and whole and part name what to read. The tests cover reading, measuring,
 * and which takes stay when room is needed.
 */
#include "audio_io/kept_take_store.h"

#include <gtest/gtest.h>

using namespace voltane::audio_io;
using voltane::commands::FrameSpan;
using voltane::commands::KeptTakeRef;

namespace {

CapturedAudio take_of(int sample_rate, int channels, const std::vector<float> &interleaved) {
    const std::size_t frames = interleaved.size() / channels;
    // The cap equals the frame count, so append keeps everything.
    CapturedAudio audio{sample_rate, channels, SampleSpool(channels, frames)};
    audio.samples.append(interleaved.data(), frames);
    return audio;
}

// Interleaved stereo frames: left = n / 100, right = −n / 100.
std::vector<float> ramps(std::uint64_t frames) {
    std::vector<float> samples;
    for (std::uint64_t n = 0; n < frames; n++) samples.insert(samples.end(), {n / 100.0f, -(n / 100.0f)});
    return samples;
}

CapturedAudio stereo(std::uint64_t frames) { return take_of(44100, 2, ramps(frames)); }

KeptTakeRef whole(std::uint32_t id) { return {id, std::nullopt}; }
KeptTakeRef part(std::uint32_t id, std::uint64_t start, std::uint64_t end) { return {id, FrameSpan{start, end}}; }

TEST(KeptTakeStore, ReadsAKeptTakeWholeOrInPartsAndOnlyWithinIt) {
    KeptTakeStore store;
    store.keep(7, stereo(50));

    auto all = store.read(whole(7));
    ASSERT_TRUE(all.ok()) << all.error();
    EXPECT_EQ(all->frames, 50u);
    EXPECT_EQ(all->samples, ramps(50));

    auto middle = store.read(part(7, 10, 12));
    ASSERT_TRUE(middle.ok()) << middle.error();
    EXPECT_EQ(middle->samples, (std::vector<float>{0.10f, -0.10f, 0.11f, -0.11f}));
    // An empty span at the very end is still within the take.
    EXPECT_EQ(store.read(part(7, 50, 50))->frames, 0u);

    auto left = store.first_channel(part(7, 48, 50));
    ASSERT_TRUE(left.ok()) << left.error();
    EXPECT_EQ(left->samples, (std::vector<float>{0.48f, 0.49f}));
    EXPECT_EQ(left->sample_rate, 44100);

    // One frame too many, an empty span past the end, and a start behind its end.
    for (const auto &[start, end] : {std::pair{0, 51}, {51, 51}, {20, 10}})
        EXPECT_EQ(store.read(part(7, start, end)).error(),
                  "frames " + std::to_string(start) + "-" + std::to_string(end) +
                      " lie outside audio take 7, which holds 50 frames");
    EXPECT_EQ(store.first_channel(whole(8)).error(),
              "audio take 8 isn't kept any more: it was discarded, or later takes took its place");
}

TEST(KeptTakeStore, MeasuresWhereEitherChannelIsLoudAndThePeak) {
    KeptTakeStore store;
    // Six stereo frames. Frame 4 holds exactly the threshold of 0.2 and still counts as loud, and
    // the last loud frame is given inclusively.
    store.keep(1, take_of(48000, 2, {0, 0, 0, -0.3f, 0.1f, 0, 0, 0, 0.2f, 0, 0, 0.05f}));
    auto measured = store.measure(part(1, 0, 6), 0.2f);
    ASSERT_TRUE(measured.ok()) << measured.error();
    EXPECT_EQ(measured->loud, (std::pair<std::uint64_t, std::uint64_t>{1, 4})); // right at 1, left at 4
    EXPECT_FLOAT_EQ(measured->peak, 0.3f);

    // Frames 2 and 3 only: the louder ones on both sides must not leak in.
    auto quiet = store.measure(part(1, 2, 4), 0.2f);
    EXPECT_FALSE(quiet->loud.has_value());
    EXPECT_FLOAT_EQ(quiet->peak, 0.1f);
}

TEST(KeptTakeStore, DropsATakeOnDiscardAndTheOldestWhenANewTakeNeedsRoom) {
    KeptTakeStore store;
    for (std::uint32_t id = 1; id <= KeptTakeStore::kMaxTakes; id++) store.keep(id, stereo(4));
    // The ids that follow fit a kMaxTakes of 4: dropping 2 leaves 1, 3 and 4, and keeping 5 fills
    // the store again.
    EXPECT_TRUE(store.drop(2));
    EXPECT_FALSE(store.drop(2));
    EXPECT_FALSE(store.read(whole(2)).ok());

    // One place is free: a new take starts without dropping anything.
    store.make_room();
    for (std::uint32_t id : {1u, 3u, 4u}) EXPECT_TRUE(store.read(whole(id)).ok()) << id;
    store.keep(5, stereo(4));

    // The store is full: the next take to start pushes out the oldest.
    store.make_room();
    EXPECT_FALSE(store.read(whole(1)).ok());
    for (std::uint32_t id : {3u, 4u, 5u}) EXPECT_TRUE(store.read(whole(id)).ok()) << id;

    // Keeping a take under an id already kept replaces it.
    store.keep(5, stereo(9));
    // 9 frames instead of 4 show that the newer take is the one read.
    EXPECT_EQ(store.read(whole(5))->frames, 9u);
}

} // namespace
