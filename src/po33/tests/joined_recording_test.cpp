// The recording joined from kept takes along the merge's plan must decode, by itself, to exactly
// the merged body: it is what a restore plays back to the unit.
#include "support/command_harness.h"
#include "support/po33_transmitter.h"
#include "support/wav_fixture.h"

#include "po/po_dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace voltane::commands;
using po33cmdtest::CommandHarness;
using po33cmdtest::error_of;
using po33cmdtest::wav_of_recording;
using po33cmdtest::WavFormat;
using po33test::TransmitOptions;
using ojson = nlohmann::ordered_json;

namespace {

WavFormat twenty_four_bit() {
    WavFormat format;
    format.bits = 24;
    return format;
}

// One channel of a recording with its carrier turned by `turns` of a full turn: the real part of
// its analytic signal times exp(j 2 pi turns). The whole take is turned before it is cut, so the
// cut itself adds no edge to the transform.
void turn_channel(po33test::Recording &recording, int channel, double turns) {
    if (turns == 0) return;
    std::vector<double> samples(recording.frames);
    for (std::size_t i = 0; i < recording.frames; i++) samples[i] = recording.samples[2 * i + channel];
    std::vector<po_complex> analytic(po_next_pow2(recording.frames));
    po_allocator heap{};
    ASSERT_EQ(po_allocator_resolve(nullptr, &heap), 0);
    ASSERT_EQ(po_analytic(samples.data(), samples.size(), analytic.data(), analytic.size(), &heap), 0);
    const double angle = 2 * std::acos(-1.0) * turns;
    for (std::size_t i = 0; i < recording.frames; i++)
        recording.samples[2 * i + channel] =
            static_cast<float>(analytic[i].re * std::cos(angle) - analytic[i].im * std::sin(angle));
}

// The takes' stretches, each turned as the plan says, laid end to end as the page joins them.
std::vector<std::uint8_t> joined_wav(const ojson &segments, const std::vector<po33test::Recording> &takes) {
    po33test::Recording joined = takes.front();
    joined.samples.clear();
    for (const auto &segment : segments) {
        po33test::Recording take = takes.at(segment["take"].get<std::size_t>() - 1);
        for (int channel = 0; channel < 2; channel++) turn_channel(take, channel, segment["carrierTurns"][channel].get<double>());
        joined.samples.insert(joined.samples.end(), take.samples.begin() + 2 * segment["startFrame"].get<std::ptrdiff_t>(),
                              take.samples.begin() + 2 * segment["endFrame"].get<std::ptrdiff_t>());
    }
    joined.frames = joined.samples.size() / 2;
    return wav_of_recording(joined, twenty_four_bit());
}

struct Case {
    const char *name;
    TransmitOptions first;
    TransmitOptions second;
};

TransmitOptions damaged(std::size_t byte, double symbol_phase, double silence, double noise = 0) {
    TransmitOptions options;
    options.damage_byte = byte;
    options.damage_bytes = 3;
    options.symbol_phase = symbol_phase;
    options.silence_before = silence;
    options.noise = noise;
    options.seed = static_cast<std::uint32_t>(byte);
    return options;
}

TransmitOptions swapped(TransmitOptions options) {
    options.swap_channels = true;
    return options;
}

TransmitOptions at_rate(TransmitOptions options, double rate) {
    options.sample_rate = rate;
    return options;
}

} // namespace

TEST(Po33JoinedRecording, DecodesToExactlyTheMergedBody) {
    const std::vector<Case> cases = {
        {"same timing", damaged(1200, 0.3, 0.2), damaged(5000, 0.3, 0.2)},
        {"other symbol phase and start", damaged(1200, 0.1, 0.2), damaged(5000, 0.75, 0.37)},
        // Symbol starts half a frame off the whole frames in one take and on them in the other.
        {"symbols half a frame apart", damaged(2000, 0.0, 0.2), damaged(5500, 0.5 / 6.144, 0.2)},
        {"symbols most of a frame apart", damaged(5500, 0.9 / 6.144, 0.3), damaged(2500, 0.05 / 6.144, 0.2)},
        {"noisy", damaged(4000, 0.6, 0.31, 0.05), damaged(900, 0.2, 0.12, 0.05)},
        {"cables swapped for both takes", swapped(damaged(1200, 0.3, 0.2)), swapped(damaged(5000, 0.5, 0.25))},
        {"44.1 kHz", at_rate(damaged(3000, 0.4, 0.2), 44100), at_rate(damaged(6000, 0.9, 0.3), 44100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandHarness harness;
        const std::vector<po33test::Recording> takes = {po33test::transmit(po33cmdtest::standard_coded_body(), c.first),
                                                        po33test::transmit(po33cmdtest::standard_coded_body(), c.second)};
        ASSERT_EQ(error_of(harness.raw("po33_decode_take", wav_of_recording(takes[0], twenty_four_bit())))["take"], 1);
        Response merged =
            harness.raw("po33_decode_take", wav_of_recording(takes[1], twenty_four_bit()), {{"po33-takes", "1"}});
        const auto *answer = std::get_if<FramedAnswer>(&merged);
        ASSERT_NE(answer, nullptr) << error_of(merged).dump();
        const ojson &joined = answer->header["merge"]["joined"];
        ASSERT_GE(joined.size(), 2u) << joined.dump();

        Response decoded = harness.raw("po33_decode_wav", joined_wav(joined, takes));
        const auto *joined_answer = std::get_if<FramedAnswer>(&decoded);
        ASSERT_NE(joined_answer, nullptr) << error_of(decoded).dump() << " joined " << joined.dump();
        SCOPED_TRACE(joined.dump());
        EXPECT_EQ(joined_answer->body, answer->body);
    }
}
