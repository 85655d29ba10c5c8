// DPSK demodulator and whole-recording decode: round trips, cut and damaged recordings, the
// streaming interface.
#include "po/po32.h"
#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using po32test::decode;
using po32test::render;

namespace {

// Symbols per second. At 44100 Hz one bit lasts about 36.69 samples, so bit boundaries fall
// between samples and positions have to be computed as doubles.
const double kSymbolRate = 1201.923095703125;

// The first sample of bit `bit` in a render at `rate`.
size_t bit_start(double bit, uint32_t rate) {
    // Rounding up picks the first sample at or after the boundary: bit 1 at 44100 Hz begins at
    // 36.69, so the result is 37. Fractional bits are allowed and land inside a symbol.
    return static_cast<size_t>(std::ceil(bit * rate / kSymbolRate));
}

// Context handed to receive() through the void pointer. It must outlive each push and flush that
// is given its address.
struct Received {
    std::vector<po32_packet> packets;
    int stop_after = 0; // 0: never stop
};

// Stores a copy of the packet first and only then decides whether to stop, so with stop_after = 2
// the second packet is kept and the call that delivers it returns nonzero.
int receive(const po32_packet *packet, void *context) {
    auto *into = static_cast<Received *>(context);
    into->packets.push_back(*packet);
    return into->stop_after != 0 && static_cast<int>(into->packets.size()) >= into->stop_after;
}

// The ASSERT macros return from this helper only, so a calling test carries on after a mismatch.
// The count is checked before indexing b, and each length before memcmp reads that many bytes.
void expect_same_packets(const std::vector<po32_packet> &a, const std::vector<po32_packet> &b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].tag, b[i].tag) << i;
        EXPECT_EQ(a[i].start, b[i].start) << i;
        ASSERT_EQ(a[i].length, b[i].length) << i;
        EXPECT_EQ(std::memcmp(a[i].payload, b[i].payload, a[i].length), 0) << i;
    }
}

} // namespace

TEST(Po32Decode, RenderThenDecodeGivesTheSameFrame) {
    // Three sizes of input: a frame without packets, which is preamble and tail only, and two
    // larger ones that walk_frame splits into packets to give the expected counts.
    std::vector<std::vector<uint8_t>> frames = {
        po32test::build_frame({}), po32test::full_kit_frame(1), po32test::full_state_frame(2)};
    for (uint32_t rate : {44100u, 48000u}) {
        for (const auto &frame : frames) {
            po32test::Walk walk = po32test::walk_frame(frame);
            po32test::Decoded decoded = decode(render(frame, rate), static_cast<float>(rate));
            ASSERT_EQ(decoded.status, PO32_OK) << rate << " Hz, " << frame.size() << " bytes";
            EXPECT_EQ(decoded.clean(), frame);
            EXPECT_EQ(decoded.report.packets, walk.packets.size());
            EXPECT_EQ(decoded.report.done, 1);
            // The tail's register values are compared with those from walking the sent frame, so
            // the demodulator must have run its check register over the same bytes as the
            // byte-level parser.
            EXPECT_EQ(decoded.report.tail.closing_value, walk.tail.closing_value);
            EXPECT_EQ(decoded.report.tail.state_after, walk.tail.state_after);
        }
    }
}

TEST(Po32Decode, InvertedPolarityDecodesTheSame) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(4);
    std::vector<float> samples = render(frame, 44100);
    // A 0 bit is sent as a change of carrier sign and a 1 as no change. Negating every sample
    // leaves each of those changes where it was, so the bits must come out the same.
    for (float &v : samples)
        v = -v;
    po32test::Decoded decoded = decode(samples, 44100);
    ASSERT_EQ(decoded.status, PO32_OK);
    EXPECT_EQ(decoded.clean(), frame);
}

TEST(Po32Decode, RecordingMayStartInsideThePreamble) {
    // The last 32 preamble bits and the synchronisation word are bits 960..1023.
    std::vector<uint8_t> frame = po32test::full_kit_frame(6);
    for (uint32_t rate : {44100u, 48000u}) {
        std::vector<float> samples = render(frame, rate);
        // 1.0 and 960.0 cut on a symbol boundary, the others inside a symbol. At 960.0 and 44100
        // Hz the cut is sample 35224, and exactly the 64 bits of the synchronisation pattern
        // remain ahead of the packets.
        for (double bit : {1.0, 500.5, 900.25, 959.5, 960.0}) {
            size_t cut = bit_start(bit, rate);
            std::vector<float> late(samples.begin() + static_cast<long>(cut), samples.end());
            po32test::Decoded decoded = decode(late, static_cast<float>(rate));
            ASSERT_EQ(decoded.status, PO32_OK) << rate << " Hz, cut at bit " << bit;
            EXPECT_EQ(decoded.clean(), frame);
        }
        // With the first of those 32 bits gone the synchronisation pattern cannot match.
        size_t cut = bit_start(961.0, rate);
        std::vector<float> too_late(samples.begin() + static_cast<long>(cut), samples.end());
        EXPECT_EQ(decode(too_late, static_cast<float>(rate)).status, PO32_ERR_FRAME);
    }
}

TEST(Po32Decode, RecordingCutBeforeTheTailKeepsItsPackets) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(8);
    po32test::Walk sent = po32test::walk_frame(frame);
    std::vector<float> samples = render(frame, 44100);
    // Frame positions are in bytes and the recording is cut by bits, hence the factor 8. The tail
    // is the last PO32_TAIL_SIZE bytes, so this is its first bit.
    size_t tail_bit = (frame.size() - PO32_TAIL_SIZE) * 8;
    struct Cut {
        double bit;
        size_t packets;
    };
    size_t last_start = sent.packets.back().start * 8;
    // The cuts fall right at the tail, 2.5 bytes into it, and 1.5 bytes into the last packet,
    // before its two-byte tag is complete. Only the last cut costs a packet.
    for (Cut cut : {Cut{static_cast<double>(tail_bit), sent.packets.size()},
                    Cut{tail_bit + 20.0, sent.packets.size()},
                    Cut{last_start + 12.0, sent.packets.size() - 1}}) {
        std::vector<float> head(samples.begin(),
                                samples.begin() + static_cast<long>(bit_start(cut.bit, 44100)));
        po32test::Decoded decoded = decode(head, 44100);
        EXPECT_EQ(decoded.status, PO32_ERR_FRAME) << "cut at bit " << cut.bit;
        EXPECT_EQ(decoded.report.packets, cut.packets);
        EXPECT_EQ(decoded.report.done, 0);
        // A failed decode reports length 0 although the buffer has been written, so the packets
        // below are recovered from the buffer itself and not from the length.
        EXPECT_EQ(decoded.length, 0u);

        // The buffer holds the preamble and every packet received, and no tail.
        po32test::Walk walk = po32test::walk_frame(decoded.frame);
        EXPECT_EQ(walk.status, PO32_ERR_FRAME);
        std::vector<po32_packet> expected(sent.packets.begin(),
                                          sent.packets.begin() + static_cast<long>(cut.packets));
        // Start offsets are compared too, so the packets must sit in the buffer at the same byte
        // positions as in the sent frame.
        expect_same_packets(walk.packets, expected);
    }
}

TEST(Po32Decode, FlushDecidesALastSymbolThatIsMoreThanHalfThere) {
    std::vector<uint8_t> frame = po32test::build_frame({});
    std::vector<float> samples = render(frame, 44100);
    // Half a symbol is about 18.3 samples. Dropping 10 leaves more than that of the last bit, so
    // it can still be decided; dropping 25 leaves less, and the tail is then one bit short.
    std::vector<float> most(samples.begin(), samples.end() - 10);   // 26 of 36.7 samples left
    std::vector<float> little(samples.begin(), samples.end() - 25); // 11.7 left
    EXPECT_EQ(decode(most, 44100).status, PO32_OK);
    EXPECT_EQ(decode(little, 44100).status, PO32_ERR_FRAME);
}

TEST(Po32Decode, DamagedPacketLosesTheRestUntilTheNextPreamble) {
    std::vector<uint8_t> first = po32test::full_kit_frame(10);
    std::vector<uint8_t> second = po32test::full_kit_frame(11);
    po32test::Walk sent = po32test::walk_frame(first);
    std::vector<float> samples = render(first, 44100);
    // Invert three symbols in the middle of the fourth packet.
    double bit = sent.packets[3].start * 8.0 + 100.0;
    // Bits are read from sign changes between neighbouring symbols, so inverting three whole
    // symbols disturbs only the two edges of the span: bits 100 and 103 of the packet flip, while
    // the two between them still read correctly.
    for (size_t n = bit_start(bit, 44100); n < bit_start(bit + 3.0, 44100); n++) {
        samples[n] = -samples[n];
    }
    po32test::Decoded damaged = decode(samples, 44100);
    EXPECT_EQ(damaged.status, PO32_ERR_FRAME);
    po32test::Walk kept = po32test::walk_frame(damaged.frame);
    EXPECT_EQ(kept.packets.size(), 3u);

    // A second, clean transfer afterwards is found again; its packets follow the three kept.
    std::vector<float> both = samples;
    std::vector<float> again = render(second, 44100);
    both.insert(both.end(), again.begin(), again.end());
    po32test::Decoded resumed = decode(both, 44100);
    ASSERT_EQ(resumed.status, PO32_OK);
    EXPECT_EQ(resumed.report.packets, po32test::walk_frame(second).packets.size())
        << "the count restarts at each synchronisation";
    // The merged output has to walk as one frame, so its tail must fit all the packets before it,
    // the three kept ones included, and not just the second transfer.
    po32test::Walk merged = po32test::walk_frame(resumed.clean());
    ASSERT_EQ(merged.status, PO32_OK);
    EXPECT_EQ(merged.packets.size(), 3u + resumed.report.packets);
}

TEST(Po32Decode, RefusesBadArguments) {
    std::vector<float> samples = render(po32test::build_frame({}), 44100);
    std::vector<uint8_t> buffer(1000);
    // The 5 here and the 9 in the report are stale values. Finding both at zero after the loop
    // shows that a refused call resets its outputs instead of leaving old results behind.
    size_t length = 5;
    po32_decode_report report{};
    report.packets = 9;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through;
    // infinity passes such a test as well. Both need their own case.
    for (float rate : {0.0f, -44100.0f, nan, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(po32_decode_f32(samples.data(), samples.size(), &report, buffer.data(),
                                  buffer.size(), &length, rate),
                  PO32_ERR_INVALID)
            << rate;
    }
    EXPECT_EQ(report.packets, 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(po32_decode_f32(nullptr, 10, &report, buffer.data(), buffer.size(), &length, 44100),
              PO32_ERR_INVALID);
    EXPECT_EQ(
        po32_decode_f32(samples.data(), 0, &report, buffer.data(), buffer.size(), &length, 44100),
        PO32_ERR_INVALID);
    EXPECT_EQ(po32_decode_f32(samples.data(), samples.size(), &report, buffer.data(), buffer.size(),
                              nullptr, 44100),
              PO32_ERR_INVALID);
    // 127 bytes is one less than the preamble alone needs, which is a buffer error and not an
    // invalid argument.
    EXPECT_EQ(po32_decode_f32(samples.data(), samples.size(), &report, buffer.data(), 127, &length,
                              44100),
              PO32_ERR_BUFFER);
    EXPECT_EQ(po32_decode_f32(samples.data(), samples.size(), nullptr, buffer.data(), buffer.size(),
                              &length, 44100),
              PO32_OK)
        << "the report is optional";
}

TEST(Po32Decode, PacketsThatDoNotFitStopTheDecode) {
    std::vector<float> samples = render(po32test::full_kit_frame(12), 44100);
    // 128 + 48 = 176 bytes are used after the first packet, and the 24 left cannot take the next
    // one. The decode must report that instead of returning a shortened frame.
    std::vector<uint8_t> buffer(200); // the preamble and one 48-byte patch packet, no more
    size_t length = 0;
    po32_decode_report report{};
    EXPECT_EQ(po32_decode_f32(samples.data(), samples.size(), &report, buffer.data(), buffer.size(),
                              &length, 44100),
              PO32_ERR_BUFFER);
}

TEST(Po32Decode, SilenceHasNoFrame) {
    // One second of zeros is a valid argument, unlike a sample count of 0, so the answer is a
    // frame error and not PO32_ERR_INVALID.
    std::vector<float> silence(44100, 0.0f);
    po32test::Decoded decoded = decode(silence, 44100);
    EXPECT_EQ(decoded.status, PO32_ERR_FRAME);
    EXPECT_EQ(decoded.report.packets, 0u);
}

TEST(Po32Demodulator, BlocksOfAnySizeGiveTheSameResult) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(13);
    std::vector<float> samples = render(frame, 44100);
    // 3000 samples are about 81.8 symbols. The tail takes 40 of them, so the cut reaches back into
    // the last packet.
    samples.resize(samples.size() - 3000); // end without a tail, so flush has work too

    // Runs the whole recording through a fresh demodulator in blocks of the given size, the last
    // one possibly shorter, then flushes once. EXPECT is used because ASSERT cannot return from a
    // lambda that yields a value.
    auto run = [&](size_t block) {
        po32_demodulator demodulator;
        po32_demodulator_init(&demodulator, 44100);
        Received received;
        for (size_t at = 0; at < samples.size(); at += block) {
            size_t count = std::min(block, samples.size() - at);
            EXPECT_EQ(
                po32_demodulator_push(&demodulator, samples.data() + at, count, receive, &received),
                PO32_OK);
        }
        po32_demodulator_flush(&demodulator, receive, &received);
        return std::pair{demodulator, received};
    };
    auto [whole, whole_packets] = run(samples.size());
    // Guards the comparisons below: two runs that both delivered nothing would also agree.
    ASSERT_GT(whole_packets.packets.size(), 40u);
    // Blocks of 1 and 7 samples split every symbol over several pushes, while 4096 samples hold
    // about 111 symbols.
    for (size_t block : {size_t{1}, size_t{7}, size_t{4096}}) {
        auto [pieces, piece_packets] = run(block);
        expect_same_packets(piece_packets.packets, whole_packets.packets);
        EXPECT_EQ(pieces.packets, whole.packets) << block;
        EXPECT_EQ(pieces.synchronised, whole.synchronised) << block;
        EXPECT_EQ(pieces.bytes_since_sync, whole.bytes_since_sync) << block;
        // The floating-point state is compared for exact equality. This holds only if each sample
        // goes through the same operations in the same order wherever the blocks end; work done
        // once per push would show up here.
        EXPECT_EQ(pieces.phase, whole.phase) << block;
        EXPECT_EQ(pieces.i_sum, whole.i_sum) << block;
        EXPECT_EQ(pieces.y, whole.y) << block;
    }
}

TEST(Po32Demodulator, IgnoresSamplesAfterTheTailOrAStop) {
    std::vector<uint8_t> frame = po32test::full_kit_frame(14);
    std::vector<float> samples = render(frame, 44100);
    std::vector<float> twice = samples;
    twice.insert(twice.end(), samples.begin(), samples.end());

    po32_demodulator demodulator;
    po32_demodulator_init(&demodulator, 44100);
    Received received;
    // One push holds both frames. The tail of the first sets done, and the second frame in the
    // same block must not be delivered.
    ASSERT_EQ(po32_demodulator_push(&demodulator, twice.data(), twice.size(), receive, &received),
              PO32_OK);
    EXPECT_EQ(demodulator.done, 1);
    size_t packets = received.packets.size();
    EXPECT_EQ(packets, po32test::walk_frame(frame).packets.size());
    // A push after done still succeeds; its samples are dropped without reaching the callback.
    ASSERT_EQ(
        po32_demodulator_push(&demodulator, samples.data(), samples.size(), receive, &received),
        PO32_OK);
    EXPECT_EQ(received.packets.size(), packets);

    // Initialising again clears done, which is what lets the same record take another recording.
    po32_demodulator_init(&demodulator, 44100);
    Received first_two;
    first_two.stop_after = 2;
    ASSERT_EQ(
        po32_demodulator_push(&demodulator, samples.data(), samples.size(), receive, &first_two),
        PO32_OK);
    EXPECT_EQ(demodulator.stopped, 1);
    EXPECT_EQ(demodulator.done, 0);
    // The flush must respect the stop as well and deliver no third packet.
    po32_demodulator_flush(&demodulator, receive, &first_two);
    EXPECT_EQ(first_two.packets.size(), 2u);

    EXPECT_EQ(po32_demodulator_push(nullptr, samples.data(), 1, nullptr, nullptr),
              PO32_ERR_INVALID);
    // The record is still stopped at this point, so null samples are refused even when the samples
    // would have been ignored.
    EXPECT_EQ(po32_demodulator_push(&demodulator, nullptr, 1, nullptr, nullptr), PO32_ERR_INVALID);
}

TEST(Po32Demodulator, SyncPatternIsTheEndOfThePreamble) {
    uint64_t pattern = 0;
    // Byte 127 is shifted in first and ends up on top, byte 120 at the bottom. Bytes are sent low
    // bit first, so bit 0 of the pattern is the earliest of the 64, bit 960 of the frame.
    for (int i = 7; i >= 0; i--)
        pattern = (pattern << 8) | PO32_PREAMBLE[120 + i];
    EXPECT_EQ(pattern, PO32_SYNC_PATTERN);
    po32_demodulator demodulator;
    po32_demodulator_init(&demodulator, 0.0f);
    EXPECT_EQ(demodulator.increment, 0.0f) << "an unusable rate leaves the record cleared";
    EXPECT_EQ(demodulator.sync_pattern, 0u);
}
