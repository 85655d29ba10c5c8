// Frame and packet layer: the CRC register, whitening, packet and tail reading, the frame walk.
#include "po/po32.h"
#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using po32test::build_frame;
using po32test::encode;
using po32test::walk_frame;

namespace {

// A frame holding one packet of any tag and payload, built byte by byte through the builder so
// that lengths the tag table refuses can be written too.
std::vector<uint8_t> frame_with_raw_packet(uint16_t tag, const std::vector<uint8_t> &payload) {
    // PO32_MIN_FRAME_SIZE covers preamble and tail, so a one-byte payload gives 133 + 1 + 5 = 139
    // bytes. The vector is returned whole, so the builder has to fill it exactly.
    std::vector<uint8_t> frame(PO32_MIN_FRAME_SIZE + payload.size() + PO32_PACKET_OVERHEAD);
    po32_builder builder;
    po32_builder_init(&builder, frame.data(), frame.size());
    EXPECT_EQ(po32_builder_append_packet(&builder, tag, payload.data(), payload.size(), nullptr),
              PO32_OK);
    EXPECT_EQ(po32_builder_finish(&builder, nullptr), PO32_OK);
    return frame;
}

// The fixed seed gives the same packets on each call, so tests can build the frame again and
// compare. The order matters too: the reader test relies on the 48-byte patch coming first, and
// the cut test on the last packet's length.
std::vector<po32_packet> three_packets() {
    std::mt19937 rng(7);
    po32_patch patch = po32test::random_patch(rng);
    po32_knob knob{3, PO32_KNOB_MORPH, 200};
    po32_state state = po32test::random_state(rng);
    return {encode(PO32_TAG_PATCH, &patch), encode(PO32_TAG_KNOB, &knob),
            encode(PO32_TAG_STATE, &state)};
}

} // namespace

TEST(Po32Crc, CheckValueOfTheStandardText) {
    uint16_t state = PO32_CRC_INIT;
    // The terminating zero is not fed in. 0xE5CC is the well-known check value over these nine
    // characters for the CRC-16 with polynomial 0x1021 and start value 0x1D0F.
    for (const char *c = "123456789"; *c != '\0'; c++) {
        state = po32_crc_update(state, static_cast<uint8_t>(*c));
    }
    EXPECT_EQ(state, 0xE5CC);
}

TEST(Po32Crc, UpdateIsTheMixOfTheHighByteAndTheData) {
    for (uint16_t state : {0x0000, 0x1D0F, 0xFFFF, 0x8001}) {
        // Steps of 17 run through 0x00, 0x11, up to 0xFF. With state 0x1D0F and byte 0x11 the mix
        // receives 0x1D ^ 0x11 = 0x0C.
        for (int byte = 0; byte < 256; byte += 17) {
            EXPECT_EQ(po32_crc_update(state, static_cast<uint8_t>(byte)),
                      po32_crc_mix_state(state, static_cast<uint8_t>((state >> 8) ^ byte)));
        }
    }
}

TEST(Po32Whitening, UsesOnlyTheLowByteAndRoundTrips) {
    // The numbers fit an addition modulo 256: 0xF5 + 0x10 = 0x105, of which 0x05 is kept. An
    // exclusive or would give 0xE5. The 0xAB in the high byte has no influence.
    EXPECT_EQ(po32_whiten_byte(0xAB10, 0xF5), 0x05);
    EXPECT_EQ(po32_unwhiten_byte(0xAB10, 0x05), 0xF5);
    // The step is odd, so the 132 states visited all have different low bytes, the part that
    // whitening uses.
    for (int state = 0; state < 0x10000; state += 0x1F3) {
        for (int byte = 0; byte < 256; byte++) {
            auto b = static_cast<uint8_t>(byte);
            auto s = static_cast<uint16_t>(state);
            EXPECT_EQ(po32_unwhiten_byte(s, po32_whiten_byte(s, b)), b);
        }
    }
}

TEST(Po32Frame, MinimalFrameIsPreambleAndTail) {
    std::vector<uint8_t> frame = build_frame({});
    ASSERT_EQ(frame.size(), 133u);
    EXPECT_EQ(std::memcmp(frame.data(), po32_preamble_bytes(), PO32_PREAMBLE_SIZE), 0);
    EXPECT_EQ(frame[124], 0x14);
    EXPECT_EQ(frame[127], 0xCF);

    po32_tail tail{};
    ASSERT_EQ(po32_frame_parse(frame.data(), frame.size(), nullptr, nullptr, &tail), PO32_OK);
    EXPECT_EQ(tail.tag, PO32_TAG_TAIL);
    // The tail's raw byte is the register after the tag, sent as it is.
    uint16_t after_tag = po32_crc_update(po32_crc_update(PO32_CRC_INIT, 0xC3), 0x71);
    EXPECT_EQ(tail.state_after_tag, after_tag);
    EXPECT_EQ(tail.raw_byte, after_tag & 0xFF);
    EXPECT_EQ(frame[130], after_tag & 0xFF);
    // The closing value takes in a 0 and not the byte on the wire. That agrees with additive
    // whitening, where a plain 0 is sent as the register's low byte.
    EXPECT_EQ(tail.closing_value, po32_crc_update(after_tag, 0));
    EXPECT_EQ(tail.closing_low, tail.closing_value & 0xFF);
    EXPECT_EQ(tail.closing_high, tail.closing_value >> 8);
}

TEST(Po32Frame, RefusesShortNullAndForeignFrames) {
    std::vector<uint8_t> frame = build_frame({});
    EXPECT_EQ(po32_frame_parse(nullptr, 133, nullptr, nullptr, nullptr), PO32_ERR_INVALID);
    // One byte under the minimum of 133 is refused as an argument error, before the contents
    // matter; the damaged frames below have the right size and give a frame error.
    EXPECT_EQ(po32_frame_parse(frame.data(), 132, nullptr, nullptr, nullptr), PO32_ERR_INVALID);
    for (size_t at : {size_t{0}, size_t{123}, size_t{126}}) {
        std::vector<uint8_t> bad = frame;
        bad[at] ^= 0x01;
        EXPECT_EQ(po32_frame_parse(bad.data(), bad.size(), nullptr, nullptr, nullptr),
                  PO32_ERR_FRAME)
            << "preamble byte " << at;
    }
    // Bytes 128 to 132 are the whole tail of a frame without packets, so a flipped bit in any of
    // its five bytes must be noticed.
    for (size_t at = 128; at < 133; at++) {
        std::vector<uint8_t> bad = frame;
        bad[at] ^= 0x40;
        EXPECT_EQ(po32_frame_parse(bad.data(), bad.size(), nullptr, nullptr, nullptr),
                  PO32_ERR_FRAME)
            << "tail byte " << at;
    }
}

TEST(Po32Frame, DeliversEveryPacketWithItsStartOffset) {
    std::vector<po32_packet> sent = three_packets();
    po32test::Walk walk = walk_frame(build_frame(sent));
    ASSERT_EQ(walk.status, PO32_OK);
    ASSERT_EQ(walk.packets.size(), sent.size());
    uint64_t start = PO32_PREAMBLE_SIZE;
    for (size_t i = 0; i < sent.size(); i++) {
        const po32_packet &got = walk.packets[i];
        EXPECT_EQ(got.tag, sent[i].tag);
        // Offsets count from the start of the frame, not from the end of the preamble: the patch
        // starts at 128 and the knob at 128 + 43 + 5 = 176.
        EXPECT_EQ(got.start, start);
        ASSERT_EQ(got.length, sent[i].length);
        EXPECT_EQ(std::memcmp(got.payload, sent[i].payload, got.length), 0);
        // The two check bytes arrive low byte first and must equal the register value the reader
        // computed itself.
        EXPECT_EQ(got.check_ok, 1);
        EXPECT_EQ(got.check_low, got.check_state & 0xFF);
        EXPECT_EQ(got.check_high, got.check_state >> 8);
        start += got.length + PO32_PACKET_OVERHEAD;
    }
}

TEST(Po32Frame, CallbackCanEndTheWalkEarly) {
    std::vector<uint8_t> frame = build_frame(three_packets());
    int seen = 0;
    // The lambda captures nothing, so it converts to the plain function pointer the parser takes;
    // the counter travels through the context pointer.
    auto stop_after_first = [](const po32_packet *, void *context) {
        ++*static_cast<int *>(context);
        return 1;
    };
    // An early end counts as success, although the tail has not been read or verified by then.
    EXPECT_EQ(po32_frame_parse(frame.data(), frame.size(), stop_after_first, &seen, nullptr),
              PO32_OK);
    EXPECT_EQ(seen, 1);
}

TEST(Po32Frame, CutTailDeliversEveryCompletePacketThenFails) {
    std::vector<po32_packet> sent = three_packets();
    std::vector<uint8_t> whole = build_frame(sent);
    // Cut inside the tail, right at its start, and inside the last packet.
    struct Cut {
        size_t drop;
        size_t delivered;
    };
    size_t last_packet = sent.back().length + PO32_PACKET_OVERHEAD;
    // Dropping 1, 4 or 5 bytes touches only the five-byte tail. The sixth byte is the last check
    // byte of the final packet, which makes that packet incomplete. The last case removes the
    // packet entirely, leaving two complete ones and no tail.
    for (Cut cut : {Cut{1, 3}, Cut{4, 3}, Cut{5, 3}, Cut{5 + 1, 2}, Cut{5 + last_packet, 2}}) {
        std::vector<uint8_t> frame(whole.begin(), whole.end() - static_cast<long>(cut.drop));
        po32test::Walk walk = walk_frame(frame);
        EXPECT_EQ(walk.status, PO32_ERR_FRAME) << "dropped " << cut.drop;
        EXPECT_EQ(walk.packets.size(), cut.delivered) << "dropped " << cut.drop;
    }
}

TEST(Po32Frame, TagTableBoundsThePayloadLength) {
    struct Case {
        uint16_t tag;
        size_t length;
        bool accepted;
    };
    // The state tag is tried at both ends of its range, 35 and 70, and one step outside each. The
    // patch is one byte short of its 43, and 0x1234 is not a known tag.
    for (Case c : {Case{PO32_TAG_STATE, 35, true}, Case{PO32_TAG_STATE, 70, true},
                   Case{PO32_TAG_STATE, 71, false}, Case{PO32_TAG_STATE, 34, false},
                   Case{PO32_TAG_PATCH, 42, false}, Case{PO32_TAG_KNOB, 3, false},
                   Case{PO32_TAG_UNNAMED, 1, true}, Case{PO32_TAG_UNNAMED, 2, false},
                   Case{0x1234, 1, false}}) {
        std::vector<uint8_t> payload(c.length, 0x00);
        // The builder writes matching check bytes even for refused lengths, so a failure below
        // comes from the tag and length rules and not from a damaged check.
        std::vector<uint8_t> frame = frame_with_raw_packet(c.tag, payload);
        po32test::Walk walk = walk_frame(frame);
        EXPECT_EQ(walk.status, c.accepted ? PO32_OK : PO32_ERR_FRAME)
            << std::hex << c.tag << " length " << std::dec << c.length;

        uint16_t state = PO32_CRC_INIT;
        // A marker value that no read here would produce, so an untouched output can be told from
        // one that was written.
        size_t consumed = 99;
        po32_packet packet{};
        int32_t status = po32_packet_decode_bytes(frame.data() + 128, frame.size() - 128, &state,
                                                  &consumed, &packet);
        EXPECT_EQ(status, c.accepted ? PO32_OK : PO32_ERR_FRAME);
        if (!c.accepted) {
            EXPECT_EQ(state, PO32_CRC_INIT) << "a failed read keeps the caller's register";
            EXPECT_EQ(consumed, 99u);
        }
    }
}

TEST(Po32Frame, UnnamedTagIsWalkedButNotDecoded) {
    std::vector<uint8_t> frame = frame_with_raw_packet(PO32_TAG_UNNAMED, {0x5A});
    po32test::Walk walk = walk_frame(frame);
    ASSERT_EQ(walk.status, PO32_OK);
    ASSERT_EQ(walk.packets.size(), 1u);
    EXPECT_EQ(walk.packets[0].tag, PO32_TAG_UNNAMED);
    EXPECT_EQ(walk.packets[0].payload[0], 0x5A);
    po32_marker marker{};
    // The walk hands over the payload byte unwhitened, but there is no record type to decode this
    // tag into, so the tag itself is the invalid argument.
    EXPECT_EQ(po32_packet_decode(PO32_TAG_UNNAMED, walk.packets[0].payload, 1, &marker),
              PO32_ERR_INVALID);
}

TEST(Po32Frame, EverySingleBitFlipOfAPayloadFailsItsCheck) {
    std::mt19937 rng(11);
    po32_patch patch = po32test::random_patch(rng);
    po32_pattern pattern = po32test::random_pattern(rng);
    for (const po32_packet &sent :
         {encode(PO32_TAG_PATCH, &patch), encode(PO32_TAG_PATTERN, &pattern)}) {
        std::vector<uint8_t> frame = build_frame({sent});
        // Two tag bytes and one length byte come before the payload; the two check bytes after it
        // complete the overhead of 5.
        size_t payload_at = PO32_PREAMBLE_SIZE + 3;
        for (size_t byte = 0; byte < sent.length; byte++) {
            for (int bit = 0; bit < 8; bit++) {
                std::vector<uint8_t> bad = frame;
                // The flip is made in the whitened byte, so it may change several plain bits. With
                // register low byte 0x10, a sent 0x05 reads as 0xF5; flipping bit 4 gives 0x15,
                // which reads as 0x05.
                bad[payload_at + byte] ^= static_cast<uint8_t>(1u << bit);
                uint16_t state = PO32_CRC_INIT;
                size_t consumed = 0;
                po32_packet packet{};
                ASSERT_EQ(po32_packet_decode_bytes(bad.data() + PO32_PREAMBLE_SIZE,
                                                   bad.size() - PO32_PREAMBLE_SIZE, &state,
                                                   &consumed, &packet),
                          PO32_ERR_FRAME)
                    << "tag " << sent.tag << " byte " << byte << " bit " << bit;
                // The frame walk must fail as well, and not skip the damaged packet and go on to
                // an intact tail.
                ASSERT_EQ(walk_frame(bad).status, PO32_ERR_FRAME);
            }
        }
    }
}

TEST(Po32Frame, PacketReaderRefusesNullAndShortInput) {
    std::vector<uint8_t> frame = build_frame(three_packets());
    uint16_t state = PO32_CRC_INIT;
    size_t consumed = 0;
    po32_packet packet{};
    const uint8_t *at = frame.data() + PO32_PREAMBLE_SIZE;
    EXPECT_EQ(po32_packet_decode_bytes(nullptr, 50, &state, &consumed, &packet), PO32_ERR_INVALID);
    EXPECT_EQ(po32_packet_decode_bytes(at, 50, nullptr, &consumed, &packet), PO32_ERR_INVALID);
    // Four bytes are fewer than the overhead of an empty packet, and 47 are one short of this
    // patch packet. Both are frame errors, since the arguments themselves are usable.
    EXPECT_EQ(po32_packet_decode_bytes(at, 4, &state, &consumed, &packet), PO32_ERR_FRAME);
    EXPECT_EQ(po32_packet_decode_bytes(at, 47, &state, &consumed, &packet), PO32_ERR_FRAME);
    // This read uses the same register as the failed ones above and succeeds only if they left it
    // at its start value.
    EXPECT_EQ(po32_packet_decode_bytes(at, 48, &state, &consumed, &packet), PO32_OK);
    EXPECT_EQ(consumed, 48u);
    EXPECT_EQ(po32_final_tail_decode(PO32_CRC_INIT, at, 4, nullptr), PO32_ERR_INVALID);
}
