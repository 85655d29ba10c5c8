#include "audio_io/sample_spool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace voltane::audio_io;

namespace {

// Interleaved stereo frames numbered from `first`: left = n, right = −n.
std::vector<float> numbered(std::size_t first, std::size_t frames) {
    std::vector<float> samples;
    for (std::size_t n = first; n < first + frames; n++)
        samples.insert(samples.end(), {float(n), -float(n)});
    return samples;
}

TEST(SampleSpool, KeepsBlocksAcrossChunksInOrderUpToItsCap) {
    const std::size_t chunk = SampleSpool::kChunkFrames;
    const std::uint64_t cap = 2 * chunk + 100;
    SampleSpool spool(2, cap);
    // Blocks of odd sizes so they straddle chunk boundaries; the last one overshoots the cap.
    std::size_t offered = 0;
    std::uint64_t kept = 0;
    for (std::size_t block : {std::size_t(1000), chunk - 1, std::size_t(7), chunk, chunk}) {
        const auto samples = numbered(offered, block);
        kept += spool.append(samples.data(), block);
        offered += block;
    }
    EXPECT_EQ(kept, cap);
    EXPECT_EQ(spool.frames(), cap);
    EXPECT_TRUE(spool.full());
    EXPECT_EQ(spool.samples(0, cap), numbered(0, cap));
    // Any stretch, across a chunk's end, and single samples.
    EXPECT_EQ(spool.samples(chunk - 3, 5), numbered(chunk - 3, 5));
    EXPECT_EQ(spool.at(chunk + 1, 0), float(chunk + 1));
    EXPECT_EQ(spool.at(cap - 1, 1), -float(cap - 1));

    // Once full, nothing more is taken.
    const auto more = numbered(0, 10);
    EXPECT_EQ(spool.append(more.data(), 10), 0u);
    EXPECT_EQ(spool.frames(), cap);
}

TEST(SampleSpool, AnEmptyTakeHandsOverNothing) {
    SampleSpool spool(1, 10);
    EXPECT_FALSE(spool.full());
    EXPECT_TRUE(spool.samples(0, 0).empty());
}

} // namespace
