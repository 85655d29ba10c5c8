// The recovery decoder on recordings built here: rendered transfers with the damage real
// recordings suffer, each placed inside a chosen packet.
#include "po32/recover.h"

#include "support/audio_damage.h"
#include "support/damage.h"
#include "support/plain_flip_search.h"
#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <gtest/gtest.h>

#include <random>

using namespace voltane::po32;
using namespace po32recovery;

namespace {

// A short transfer of every kind of packet: two sound ends, a knob, a pattern and a state.
struct Transfer {
    std::vector<uint8_t> frame;
    std::vector<PacketPlace> places;
    std::vector<float> samples;
};

Transfer make_transfer(uint32_t seed) {
    std::mt19937 rng(seed);
    po32_patch left = po32test::random_patch(rng), right = po32test::random_patch(rng);
    right.instrument = left.instrument;
    left.side = 0;
    right.side = 1;
    po32_knob knob = po32test::random_knob(rng);
    po32_pattern pattern = po32test::random_pattern(rng);
    po32_state state = po32test::random_state(rng);
    Transfer transfer;
    transfer.frame = po32test::build_frame({po32test::encode(PO32_TAG_PATCH, &left),
                                            po32test::encode(PO32_TAG_PATCH, &right),
                                            po32test::encode(PO32_TAG_KNOB, &knob),
                                            po32test::encode(PO32_TAG_PATTERN, &pattern),
                                            po32test::encode(PO32_TAG_STATE, &state)});
    transfer.places = packet_places(transfer.frame);
    transfer.samples = po32test::render(transfer.frame, kRate);
    return transfer;
}

// Every recovered packet must be one of the transfer's, unchanged and at its place; answers
// the indices of the transfer's packets that were recovered.
std::vector<std::size_t> matched_places(const Recovery &recovery, const Transfer &transfer) {
    std::vector<std::size_t> matched;
    for (const auto &packet : recovery.packets) {
        std::size_t i = 0;
        while (i < transfer.places.size() && transfer.places[i].first_bit != packet.start) i++;
        if (i == transfer.places.size()) {
            ADD_FAILURE() << "a packet at bit " << packet.start << " the transfer does not have";
            continue;
        }
        EXPECT_EQ(packet.tag, transfer.places[i].tag) << "packet " << i;
        EXPECT_EQ(packet.payload, transfer.places[i].payload) << "packet " << i;
        matched.push_back(i);
    }
    return matched;
}

std::vector<std::size_t> all_but(std::size_t count, std::optional<std::size_t> missing = std::nullopt) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < count; i++)
        if (i != missing) out.push_back(i);
    return out;
}

class Recover : public ::testing::Test {
  protected:
    Transfer transfer = make_transfer(7);
    const PacketPlace &place(std::size_t i) const { return transfer.places.at(i); }
};

} // namespace

TEST_F(Recover, CleanRecordingRecoversEveryPacketClean) {
    ASSERT_EQ(transfer.places.size(), 5u);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(matched_places(*recovery, transfer), all_but(5));
    for (const auto &packet : recovery->packets) EXPECT_EQ(packet.how, Obtained::clean);
    EXPECT_EQ(recovery->counters, (RecoveryCounters{0, 0, 0, 0, true, 0}));
    EXPECT_TRUE(recovery->gaps.empty());
}

TEST_F(Recover, InvertedSymbolIsRepairedAsTwoAdjacentBits) {
    invert_symbol(transfer.samples, place(1).first_bit + 101);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(matched_places(*recovery, transfer), all_but(5));
    for (std::size_t i = 0; i < recovery->packets.size(); i++)
        EXPECT_EQ(recovery->packets[i].how, i == 1 ? Obtained::repaired : Obtained::clean) << i;
    EXPECT_EQ(recovery->counters, (RecoveryCounters{2, 0, 0, 0, true, 0}));
}

TEST_F(Recover, SingleFlippedDecisionIsRepairedAsOneBit) {
    // From this symbol on the phase is inverted: exactly one comparison changes.
    slip_phase(transfer.samples, place(3).first_bit + 700);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(matched_places(*recovery, transfer), all_but(5));
    for (std::size_t i = 0; i < recovery->packets.size(); i++)
        EXPECT_EQ(recovery->packets[i].how, i == 3 ? Obtained::repaired : Obtained::clean) << i;
    EXPECT_EQ(recovery->counters, (RecoveryCounters{1, 0, 0, 0, true, 0}));
}

TEST_F(Recover, DropoutLosesAtMostItsPacketAndNothingIsWrong) {
    drop_out(transfer.samples, place(3).first_bit + 400, 0.003);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    auto matched = matched_places(*recovery, transfer);
    EXPECT_TRUE(recovery->counters.found_tail);
    if (matched.size() == 4) {
        // The pattern was skipped: one gap from its start to the state after it.
        EXPECT_EQ(matched, all_but(5, 3));
        ASSERT_EQ(recovery->gaps.size(), 1u);
        EXPECT_EQ(recovery->gaps[0], (Gap{GapKind::skip, place(3).first_bit, place(4).first_bit, 3}));
        EXPECT_EQ(recovery->counters.skipped_events, 1u);
    } else {
        EXPECT_EQ(matched, all_but(5));
        EXPECT_NE(recovery->packets[3].how, Obtained::clean);
    }
}

TEST_F(Recover, LoudClickIsMended) {
    click(transfer.samples, place(0).first_bit + 200, 200.0f);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(matched_places(*recovery, transfer), all_but(5));
    EXPECT_NE(recovery->packets[0].how, Obtained::clean);
    EXPECT_TRUE(recovery->counters.found_tail);
    EXPECT_TRUE(recovery->gaps.empty());
}

TEST_F(Recover, TimingJumpIsReadByDemodulatingAgain) {
    // Half a symbol of the recording is lost right before the pattern, so the pattern arrives
    // half a symbol early: the first demodulation misreads it, a shifted one reads it.
    const auto at = static_cast<long>(place(3).first_bit * samples_per_bit());
    transfer.samples.erase(transfer.samples.begin() + at, transfer.samples.begin() + at + 18);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    ASSERT_GE(recovery->packets.size(), 4u);
    EXPECT_EQ(recovery->packets[3].how, Obtained::redemodulated);
    EXPECT_EQ(recovery->packets[3].payload, place(3).payload);
    EXPECT_GE(recovery->counters.redemodulated, 1u);
}

TEST_F(Recover, CutInsidePacketEndsWithTheRestAsAGap) {
    cut(transfer.samples, place(2).first_bit + 30);
    auto recovery = recover(transfer.samples, kRate);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(matched_places(*recovery, transfer), (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(recovery->counters.found_tail);
    ASSERT_EQ(recovery->gaps.size(), 1u);
    EXPECT_EQ(recovery->gaps[0].kind, GapKind::rest);
    EXPECT_EQ(recovery->gaps[0].start, place(2).first_bit);
    EXPECT_EQ(recovery->gaps[0].packets_before, 2u);
}

TEST_F(Recover, NoSynchronisationPatternGivesNoResult) {
    EXPECT_FALSE(recover(std::vector<float>(kRate, 0.0f), kRate));
    std::vector<float> noise(kRate);
    po32test::add_white_noise(noise, 0.0, 0.5, 3);
    EXPECT_FALSE(recover(noise, kRate));
    // The transfer with its synchronisation word spoilt.
    std::vector<uint8_t> frame = transfer.frame;
    frame[PO32_PREAMBLE_SIZE - 2] ^= 0x10;
    EXPECT_FALSE(recover(po32test::render(frame, kRate), kRate));
    EXPECT_FALSE(recover(transfer.samples, 0.0));
}

TEST_F(Recover, SpanDemodulationReadsTheSymbolsAgain) {
    const Bits bits = frame_bits(transfer.frame);
    const double start = place(1).first_bit * samples_per_bit();
    for (double ppm : {-300.0, 0.0, 250.0}) {
        Bits span = demod_span(transfer.samples, kRate, start, ppm, 300);
        ASSERT_EQ(span.size(), 300u);
        EXPECT_EQ(span[0], 1) << "the first decision has no reference";
        EXPECT_TRUE(std::equal(span.begin() + 1, span.end(), bits.begin() + place(1).first_bit + 1)) << ppm;
        // Asking in pieces gives the same decisions as one long call.
        SpanOscillator oscillator(span_increment(kRate, ppm));
        SpanDemodulator pieces(transfer.samples, kRate, start, ppm, oscillator);
        pieces.bits(7);
        pieces.bits(100);
        auto all = pieces.bits(300);
        EXPECT_TRUE(std::equal(all.begin(), all.end(), span.begin()));
    }
    // At the end of the samples fewer bits come back.
    const double near_end = transfer.samples.size() - 10.5 * samples_per_bit();
    EXPECT_EQ(demod_span(transfer.samples, kRate, near_end, 0.0, 300).size(), 10u);
}

// The fast flip search must give the walk exactly what the plain one gives.
TEST_F(Recover, FastSearchGivesTheSameRecoveryAsThePlainOne) {
    std::mt19937 rng(11);
    int compared = 0;
    for (int round = 0; round < 10; round++) {
        Transfer damaged = make_transfer(100 + round);
        for (int hit = 0; hit < 3; hit++) {
            const PacketPlace &target = damaged.places[rng() % damaged.places.size()];
            const std::size_t bit = target.first_bit + rng() % target.bit_count;
            switch ((round + hit) % 4) {
            case 0: invert_symbol(damaged.samples, bit); break;
            case 1: slip_phase(damaged.samples, bit); break;
            case 2: click(damaged.samples, bit, 30.0f); break;
            default: drop_out(damaged.samples, bit, 0.002); break;
            }
        }
        auto fast = recover(damaged.samples, kRate);
        auto plain = recover(damaged.samples, kRate, plain_flip_search);
        ASSERT_EQ(fast.has_value(), plain.has_value()) << round;
        if (fast) {
            EXPECT_EQ(*fast, *plain) << round;
            compared++;
        }
    }
    EXPECT_GE(compared, 8);
}

namespace {

// How a damaged recording was captured besides: as rendered, with three times its length of
// silence recorded after it, or with its second half 20 dB quieter (a level that changed).
enum class Capture { as_rendered, silence_after, later_half_quieter };

const char *capture_name(Capture capture) {
    switch (capture) {
    case Capture::as_rendered: return "as rendered";
    case Capture::silence_after: return "silence after";
    case Capture::later_half_quieter: return "later half quieter";
    }
    return "?";
}

std::vector<float> captured(std::vector<float> samples, Capture capture) {
    const std::size_t half = samples.size() / 2;
    if (capture == Capture::silence_after) samples.resize(4 * samples.size(), 0.0f);
    if (capture == Capture::later_half_quieter)
        for (std::size_t s = half; s < samples.size(); s++) samples[s] *= 0.1f;
    return samples;
}

// Recovers a seeded damaged recording of the audit, captured as `capture` says, and requires
// every recovered packet to be the transfer's packet at its place, at most two of the transfer's
// packets being lost.
void expect_only_sent_packets(AudioDamage damage, uint32_t seed, Capture capture = Capture::as_rendered) {
    const DamagedRecording recording = damaged_recording(damage, seed);
    const std::string name = std::string(audio_damage_name(damage)) + " seed " + std::to_string(seed) +
                             ", " + capture_name(capture);
    auto recovery = recover(captured(recording.samples, capture), kRate);
    ASSERT_TRUE(recovery) << name;
    EXPECT_GE(recovery->packets.size(), recording.places.size() - 2) << name;
    for (const auto &packet : recovery->packets) {
        const PacketPlace *place = place_at(recording.places, packet.start);
        ASSERT_NE(place, nullptr) << name << ": a packet at bit " << packet.start << " the transfer does not have";
        EXPECT_EQ(packet.tag, place->tag) << name << ", packet at bit " << packet.start;
        EXPECT_EQ(packet.payload, place->payload) << name << ", packet at bit " << packet.start;
    }
}

} // namespace

// Recordings the audit of wrong packets found, where the damage leaves the packet unreadable and
// a span demodulated again passed the 16-bit check by coincidence, with a payload the device
// cannot send (a patch without a side code, pattern triggers with bit 6 set). Such a pass is
// refused: the packet is lost, and nothing recovered differs from what was sent.
TEST(RecoverAudioDamage, CoincidentalSecondDemodulationIsRefused) {
    expect_only_sent_packets(AudioDamage::dropout_5ms, 470);
    expect_only_sent_packets(AudioDamage::dropout_5ms, 769);
    expect_only_sent_packets(AudioDamage::half_symbol_removed, 362);
}

// Recordings the audit of wrong packets found, where a dropout spoils more decisions than the
// flip search can put right and a guess flipping sound decisions elsewhere in the packet passed
// the check by coincidence. The dropout's decisions are unreliable, so only guesses at them are
// believed: the packet is lost instead of read wrong. That holds with silence recorded after the
// transfer and with a level that changes over it.
TEST(RecoverAudioDamage, FlipRepairAwayFromADropoutIsRefused) {
    for (Capture capture : {Capture::as_rendered, Capture::silence_after, Capture::later_half_quieter}) {
        expect_only_sent_packets(AudioDamage::dropout_3ms, 187, capture);
        expect_only_sent_packets(AudioDamage::dropout_3ms, 353, capture);
        expect_only_sent_packets(AudioDamage::dropout_5ms, 365, capture);
    }
}

TEST(PushGap, GapRightAfterAGapExtendsIt) {
    std::vector<Gap> gaps;
    push_gap(gaps, {GapKind::skip, 10, 20, 1});
    push_gap(gaps, {GapKind::skip, 20, 35, 1});
    push_gap(gaps, {GapKind::skip, 50, 60, 2});
    push_gap(gaps, {GapKind::rest, 60, 90, 2});
    EXPECT_EQ(gaps, (std::vector<Gap>{{GapKind::skip, 10, 35, 1}, {GapKind::rest, 50, 90, 2}}));
}
