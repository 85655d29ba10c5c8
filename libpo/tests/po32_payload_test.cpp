// Payload codecs: parameter, patch, trigger, morph, knob, marker, pattern and state encodings.
#include "po/po32.h"
#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using po32test::encode;

// Encoding scales by 65535 and rounds to nearest: 0.25 gives 16383.75 and so 16384, and 0.5 gives
// 32767.5 and so 0x8000. Values outside 0..1 are clamped, and NaN becomes 0.
TEST(Po32Param, EncodingTable) {
    struct Case {
        float value;
        uint16_t code;
    };
    for (Case c : {Case{0.5f, 0x8000}, Case{1.0f, 0xFFFF}, Case{1.7f, 0xFFFF}, Case{-0.1f, 0},
                   Case{0.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                   Case{1.0f / 65535.0f, 1}, Case{0.25f, 16384}}) {
        EXPECT_EQ(po32_param_encode(c.value), c.code) << c.value;
    }
    // Decoding divides by 65535 as well, so full scale returns exactly 1, while 0.5 comes back as
    // about 0.500008.
    EXPECT_EQ(po32_param_decode(0x8000), 32768.0f / 65535.0f);
    EXPECT_EQ(po32_param_decode(0xFFFF), 1.0f);
}

// The high nibble holds side + 1 and the low nibble instrument - 1: instrument 5 on side 1 gives
// 0x24, and instrument 16 on side 0 gives 0x1F.
TEST(Po32Patch, FirstByteCarriesInstrumentAndSide) {
    struct Case {
        uint8_t instrument;
        int32_t side;
        uint8_t byte0;
    };
    for (Case c : {Case{5, 1, 0x24}, Case{16, 0, 0x1F}, Case{1, 0, 0x10}, Case{1, 1, 0x20}}) {
        po32_patch patch{};
        patch.instrument = c.instrument;
        patch.side = c.side;
        patch.params.values[PO32_PARAM_OSC_FREQ] = 0.5f;
        po32_packet packet = encode(PO32_TAG_PATCH, &patch);
        // One leading byte and 21 parameters of two bytes each make 43.
        ASSERT_EQ(packet.length, 43u);
        EXPECT_EQ(packet.payload[0], c.byte0);
        // The frequency is the second parameter, so its code starts at 1 + 2 = 3. Its value 0x8000
        // differs in its two bytes, which is what exposes the byte order.
        EXPECT_EQ(packet.payload[3], 0x00); // oscFreq, low byte first
        EXPECT_EQ(packet.payload[4], 0x80);

        po32_patch back{};
        ASSERT_EQ(po32_packet_decode(PO32_TAG_PATCH, packet.payload, packet.length, &back),
                  PO32_OK);
        EXPECT_EQ(back.instrument, c.instrument);
        EXPECT_EQ(back.side, c.side);
    }
}

TEST(Po32Patch, RefusesBadRecordsAndSideCodes) {
    po32_patch patch{};
    po32_packet packet{};
    // Instruments run from 1 to 16 and sides are 0 or 1; each pair breaks just one of these
    // limits.
    for (auto [instrument, side] : {std::pair{0, 0}, std::pair{17, 0}, std::pair{3, 2}}) {
        patch.instrument = static_cast<uint8_t>(instrument);
        patch.side = side;
        EXPECT_EQ(po32_packet_encode(PO32_TAG_PATCH, &patch, &packet), PO32_ERR_RANGE);
        EXPECT_EQ(packet.length, 0u) << "a failed encode leaves the packet cleared";
    }
    // A high nibble of 3 would mean side 2, and a high nibble of 0, tried next, would mean a side
    // below zero. Both are frame errors on decoding, although the same mistake in a record is a
    // range error on encoding.
    uint8_t payload[43] = {0x30};
    EXPECT_EQ(po32_packet_decode(PO32_TAG_PATCH, payload, 43, &patch), PO32_ERR_FRAME);
    payload[0] = 0x00;
    EXPECT_EQ(po32_packet_decode(PO32_TAG_PATCH, payload, 43, &patch), PO32_ERR_FRAME);
    // This byte is valid, so only the missing last byte of the payload can cause the refusal.
    payload[0] = 0x10;
    EXPECT_EQ(po32_packet_decode(PO32_TAG_PATCH, payload, 42, &patch), PO32_ERR_FRAME);
}

TEST(Po32Trigger, ByteLayoutAndPlacement) {
    uint8_t byte = 0;
    ASSERT_EQ(po32_pattern_trigger_encode(12, 15, 1, &byte), PO32_OK);
    // The accent is bit 7, the instrument's group (12 - 1) / 4 = 2 sits in bits 4 to 6, and the
    // fill rate 15 fills the low nibble: 0x80 + 0x20 + 0x0F. The lane, (12 - 1) % 4 = 3, is not in
    // the byte; the position of the byte supplies it.
    EXPECT_EQ(byte, 0xAF);

    po32_pattern pattern;
    po32_pattern_init(&pattern, 4);
    ASSERT_EQ(po32_pattern_set_trigger(&pattern, 9, 12, 15), PO32_OK);
    ASSERT_EQ(po32_pattern_set_accent(&pattern, 9, 1), PO32_OK);
    po32_packet packet = encode(PO32_TAG_PATTERN, &pattern);
    ASSERT_EQ(packet.length, 211u);
    EXPECT_EQ(packet.payload[0], 4);
    // After the pattern number, each lane takes 48 bytes: 16 trigger bytes, then 16 morph pairs of
    // two bytes. Lane 3, step 9 is therefore at 1 + 144 + 9 = 154.
    EXPECT_EQ(packet.payload[1 + 48 * 3 + 9], 0xAF);
    // The pairs start 16 bytes into the lane, and step 9 is 18 bytes further on.
    EXPECT_EQ(packet.payload[17 + 48 * 3 + 18], 0x80); // the slot's morph pair: no morph
    EXPECT_EQ(packet.payload[18 + 48 * 3 + 18], 1);
    // The mask is stored low byte first, so bit 9, or 0x0200, shows up in the second byte.
    EXPECT_EQ(packet.payload[209], 0x00); // accent mask, bit 9
    EXPECT_EQ(packet.payload[210], 0x02);
}

// Decoding rebuilds the instrument as group * 4 + lane + 1, so 0x31 in lane 0 gives 3 * 4 + 0 + 1
// = 13. A group above 3, as in 0x41, is refused, and so is a lane outside 0..3. A fill rate of
// zero means an empty slot, whatever the other bits say, as 0x90 shows.
TEST(Po32Trigger, DecodeTable) {
    struct Case {
        int32_t lane;
        uint8_t byte;
        int32_t status;
        uint8_t instrument, fill_rate;
        int32_t accent;
    };
    for (Case c : {Case{3, 0xAF, PO32_OK, 12, 15, 1}, Case{0, 0x31, PO32_OK, 13, 1, 0},
                   Case{2, 0x00, PO32_OK, 0, 0, 0}, Case{2, 0x90, PO32_OK, 0, 0, 0},
                   Case{1, 0x41, PO32_ERR_RANGE, 0, 0, 0}, Case{4, 0x01, PO32_ERR_RANGE, 0, 0, 0},
                   Case{-1, 0x01, PO32_ERR_RANGE, 0, 0, 0}}) {
        // 99 is not an expected result, so the checks below also prove that all three outputs are
        // cleared when the call fails.
        uint8_t instrument = 99, fill_rate = 99;
        int32_t accent = 99;
        EXPECT_EQ(po32_pattern_trigger_decode(c.lane, c.byte, &instrument, &fill_rate, &accent),
                  c.status);
        EXPECT_EQ(instrument, c.instrument) << int(c.byte);
        EXPECT_EQ(fill_rate, c.fill_rate);
        EXPECT_EQ(accent, c.accent);
    }
}

TEST(Po32Trigger, EncodeRefusesOutOfRange) {
    uint8_t byte = 7;
    // With no instrument and no fill rate the slot is empty, and the accent is dropped rather than
    // encoded.
    EXPECT_EQ(po32_pattern_trigger_encode(0, 0, 1, &byte), PO32_OK);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(po32_pattern_trigger_encode(17, 1, 0, &byte), PO32_ERR_RANGE);
    // An occupied slot needs a fill rate of 1 to 15, because zero would read back as empty.
    EXPECT_EQ(po32_pattern_trigger_encode(1, 0, 0, &byte), PO32_ERR_RANGE);
    EXPECT_EQ(po32_pattern_trigger_encode(1, 16, 0, &byte), PO32_ERR_RANGE);
    EXPECT_EQ(po32_pattern_trigger_encode(1, 1, 0, nullptr), PO32_ERR_INVALID);
}

TEST(Po32Pattern, SetTriggerAndAccentRules) {
    po32_pattern pattern;
    po32_pattern_init(&pattern, 0);
    // A null pattern is an invalid argument, while a step, instrument or fill rate out of bounds
    // is a range error.
    EXPECT_EQ(po32_pattern_set_trigger(nullptr, 0, 1, 1), PO32_ERR_INVALID);
    EXPECT_EQ(po32_pattern_set_trigger(&pattern, 16, 1, 1), PO32_ERR_RANGE);
    EXPECT_EQ(po32_pattern_set_trigger(&pattern, -1, 1, 1), PO32_ERR_RANGE);
    EXPECT_EQ(po32_pattern_set_trigger(&pattern, 0, 17, 1), PO32_ERR_RANGE);
    EXPECT_EQ(po32_pattern_set_trigger(&pattern, 0, 1, 0), PO32_ERR_RANGE);
    EXPECT_EQ(po32_pattern_set_accent(&pattern, 16, 1), PO32_ERR_RANGE);

    // An accent set before a trigger is copied into it; one set after reaches every occupied
    // slot of the step, whatever the order.
    ASSERT_EQ(po32_pattern_set_accent(&pattern, 2, 1), PO32_OK);
    ASSERT_EQ(po32_pattern_set_trigger(&pattern, 2, 6, 3), PO32_OK); // lane 1
    // Triggers are stored lane by lane, 16 steps each, so a slot is at lane * 16 + step.
    EXPECT_EQ(pattern.triggers[1 * 16 + 2].accent, 1);
    ASSERT_EQ(po32_pattern_set_trigger(&pattern, 5, 3, 3), PO32_OK); // lane 2
    ASSERT_EQ(po32_pattern_set_trigger(&pattern, 5, 8, 3), PO32_OK); // lane 3
    EXPECT_EQ(pattern.triggers[2 * 16 + 5].accent, 0);
    ASSERT_EQ(po32_pattern_set_accent(&pattern, 5, 1), PO32_OK);
    EXPECT_EQ(pattern.triggers[2 * 16 + 5].accent, 1);
    EXPECT_EQ(pattern.triggers[3 * 16 + 5].accent, 1);
    EXPECT_EQ(pattern.triggers[0 * 16 + 5].accent, 0) << "empty slots stay unaccented";
    // The mask keeps one bit per step, apart from the copies in the slots. That is how an accent
    // set on a step with no trigger is remembered until one arrives.
    EXPECT_EQ(pattern.accent_mask, (1u << 2) | (1u << 5));
    // Clearing works the same way: it reaches the occupied slots of step 5 and leaves step 2
    // accented.
    ASSERT_EQ(po32_pattern_set_accent(&pattern, 5, 0), PO32_OK);
    EXPECT_EQ(pattern.triggers[3 * 16 + 5].accent, 0);
    EXPECT_EQ(pattern.accent_mask, 1u << 2);

    int32_t lane = -1;
    // The lane is (12 - 1) % 4 = 3. Instrument 0 stands for an empty slot and has no lane.
    EXPECT_EQ(po32_pattern_trigger_lane(12, &lane), PO32_OK);
    EXPECT_EQ(lane, 3);
    EXPECT_EQ(po32_pattern_trigger_lane(0, &lane), PO32_ERR_RANGE);
}

TEST(Po32Pattern, EncoderRefusesSlotsItCannotRepresent) {
    po32_pattern pattern;
    po32_pattern_init(&pattern, 1);
    // Written straight into the array because po32_pattern_set_trigger picks the lane from the
    // instrument and could not produce this mismatch.
    pattern.triggers[0] = {2, 4, 0}; // instrument 2 plays in lane 1, not lane 0
    po32_packet packet{};
    EXPECT_EQ(po32_packet_encode(PO32_TAG_PATTERN, &pattern, &packet), PO32_ERR_RANGE);
    pattern.triggers[0] = {1, 0, 0}; // occupied with no fill rate
    EXPECT_EQ(po32_packet_encode(PO32_TAG_PATTERN, &pattern, &packet), PO32_ERR_RANGE);
}

TEST(Po32Pattern, UndecodableTriggerLeavesItsSlotEmpty) {
    po32_pattern pattern;
    po32_pattern_init(&pattern, 1);
    ASSERT_EQ(po32_pattern_set_trigger(&pattern, 0, 1, 2), PO32_OK);
    ASSERT_EQ(po32_pattern_set_trigger(&pattern, 1, 1, 2), PO32_OK);
    po32_packet packet = encode(PO32_TAG_PATTERN, &pattern);
    // Step 0 of lane 0 holds 0x02, and setting bit 6 makes it 0x42, whose group of 4 names no
    // instrument.
    packet.payload[1] |= 0x40;
    po32_pattern back{};
    // One bad trigger does not fail the whole pattern: its slot comes back empty and its neighbour
    // survives. A payload one byte short, tried last, is refused outright.
    ASSERT_EQ(po32_packet_decode(PO32_TAG_PATTERN, packet.payload, packet.length, &back), PO32_OK);
    EXPECT_EQ(back.triggers[0].instrument, 0);
    EXPECT_EQ(back.triggers[1].instrument, 1);
    EXPECT_EQ(po32_packet_decode(PO32_TAG_PATTERN, packet.payload, 210, &back), PO32_ERR_FRAME);
}

TEST(Po32Morph, PairsAndReadBack) {
    struct Case {
        float morph;
        uint8_t value;
        // False where the pair stands for no morph, which is value 1. A morph of exactly 0 is
        // encoded that way too, so the two cannot be told apart afterwards.
        bool reads_as_morph;
    };
    for (Case c :
         {Case{0.0f, 1, false}, Case{1.0f, 255, true}, Case{0.5f, 128, true}, Case{-3.0f, 1, false},
          Case{7.0f, 255, true}, Case{std::numeric_limits<float>::quiet_NaN(), 1, false},
          Case{1.0f / 254.0f, 2, true}}) {
        // The value is 1 + morph * 254, rounded: 0.5 gives 127 + 1 = 128. Input outside 0..1 is
        // clamped, and NaN counts as no morph.
        po32_morph_pair pair = po32_morph_pair_from_value(c.morph);
        EXPECT_EQ(pair.flag, 0x80);
        EXPECT_EQ(pair.value, c.value) << c.morph;
        float back = -1.0f;
        EXPECT_EQ(po32_morph_pair_value(pair, &back), c.reads_as_morph ? 1 : 0);
        if (c.reads_as_morph) {
            // Exact equality holds only if the reader does this same division; it undoes the
            // offset of 1, so 255 gives exactly 1.
            EXPECT_EQ(back, (c.value - 1) / 254.0f);
        }
    }
    float untouched = -1.0f;
    EXPECT_EQ(po32_morph_pair_value({0x00, 200}, &untouched), 0) << "flag without bit 7";
    // A pair that does not read as a morph leaves the caller's variable as it was.
    EXPECT_EQ(untouched, -1.0f);

    po32_morph_pair pairs[3] = {{1, 2}, {3, 4}, {5, 6}};
    po32_morph_pairs_default(pairs, 2);
    EXPECT_EQ(pairs[1].flag, 0x80);
    EXPECT_EQ(pairs[1].value, 1);
    EXPECT_EQ(pairs[2].flag, 5) << "only `count` pairs are filled";
}

TEST(Po32Knob, LayoutAndKinds) {
    po32_knob knob{7, PO32_KNOB_MORPH, 201};
    po32_packet packet = encode(PO32_TAG_KNOB, &knob);
    ASSERT_EQ(packet.length, 2u);
    // The high nibble carries the kind and the low nibble instrument - 1, so a morph knob on
    // instrument 7 gives 0x16. The value follows unscaled in the second byte.
    EXPECT_EQ(packet.payload[0], 0x16);
    EXPECT_EQ(packet.payload[1], 201);
    po32_knob back{};
    ASSERT_EQ(po32_packet_decode(PO32_TAG_KNOB, packet.payload, 2, &back), PO32_OK);
    EXPECT_EQ(back.instrument, 7);
    EXPECT_EQ(back.kind, PO32_KNOB_MORPH);
    EXPECT_EQ(back.value, 201);

    // An unknown kind is an invalid argument, while a bad instrument is a range error. The kind is
    // put right before the second attempt so that only the instrument is at fault.
    knob.kind = 2;
    EXPECT_EQ(po32_packet_encode(PO32_TAG_KNOB, &knob, &packet), PO32_ERR_INVALID);
    knob.kind = PO32_KNOB_PITCH;
    knob.instrument = 0;
    EXPECT_EQ(po32_packet_encode(PO32_TAG_KNOB, &knob, &packet), PO32_ERR_RANGE);
}

TEST(Po32Marker, Layout) {
    po32_marker marker{16};
    po32_packet packet = encode(PO32_TAG_MARKER, &marker);
    ASSERT_EQ(packet.length, 1u);
    // The high nibble is fixed at 3 and the low one holds instrument - 1, so instrument 16 gives
    // 0x3F.
    EXPECT_EQ(packet.payload[0], 0x3F);
    po32_marker back{};
    ASSERT_EQ(po32_packet_decode(PO32_TAG_MARKER, packet.payload, 1, &back), PO32_OK);
    EXPECT_EQ(back.instrument, 16);
}

TEST(Po32State, LayoutAndChainLimits) {
    po32_state state{};
    po32_morph_pairs_default(state.morph, 16);
    state.morph[15] = po32_morph_pair_from_value(0.5f);
    state.tempo = 120;
    state.swing = 6;
    state.chain_length = 3;
    state.chain[0] = 3;
    state.chain[1] = 1;
    state.chain[2] = 15;
    po32_packet packet = encode(PO32_TAG_STATE, &state);
    // Sixteen morph pairs take 32 bytes, tempo, swing and chain length one each, and the chain
    // adds one byte per entry: 35 + 3 = 38. The last pair is therefore at bytes 30 and 31.
    ASSERT_EQ(packet.length, 38u);
    EXPECT_EQ(packet.payload[30], 0x80);
    EXPECT_EQ(packet.payload[31], 128);
    EXPECT_EQ(packet.payload[32], 120);
    EXPECT_EQ(packet.payload[33], 6);
    EXPECT_EQ(packet.payload[34], 3);
    EXPECT_EQ(packet.payload[37], 15);

    state.chain_length = 17;
    EXPECT_EQ(po32_packet_encode(PO32_TAG_STATE, &state, &packet), PO32_ERR_RANGE);

    uint8_t payload[70] = {};
    po32_state back{};
    // 70 bytes would be enough for 35 + 17 entries, so it is the chain limit of 16 that refuses
    // this payload, not its size.
    payload[34] = 17;
    EXPECT_EQ(po32_packet_decode(PO32_TAG_STATE, payload, 70, &back), PO32_ERR_FRAME);
    payload[34] = 4;
    // Four entries need 35 + 4 = 39 bytes, so 38 is one short and the next call has just enough.
    EXPECT_EQ(po32_packet_decode(PO32_TAG_STATE, payload, 38, &back), PO32_ERR_FRAME);
    EXPECT_EQ(po32_packet_decode(PO32_TAG_STATE, payload, 39, &back), PO32_OK);
    EXPECT_EQ(back.chain_length, 4);
    // At 34 bytes the payload ends right before the chain length byte, so the length cannot even
    // be read.
    EXPECT_EQ(po32_packet_decode(PO32_TAG_STATE, payload, 34, &back), PO32_ERR_FRAME);
}

TEST(Po32Codec, RefusesNullAndUnknownTags) {
    po32_marker marker{1};
    po32_packet packet{};
    // 0x30 is a valid marker for instrument 1, so the refusals below come from the tag, the
    // pointer or the length.
    uint8_t payload[4] = {0x30};
    EXPECT_EQ(po32_packet_encode(PO32_TAG_UNNAMED, &marker, &packet), PO32_ERR_INVALID);
    EXPECT_EQ(po32_packet_encode(0x1234, &marker, &packet), PO32_ERR_INVALID);
    EXPECT_EQ(po32_packet_encode(PO32_TAG_MARKER, nullptr, &packet), PO32_ERR_INVALID);
    EXPECT_EQ(po32_packet_encode(PO32_TAG_MARKER, &marker, nullptr), PO32_ERR_INVALID);
    EXPECT_EQ(po32_packet_decode(0x1234, payload, 4, &marker), PO32_ERR_INVALID);
    EXPECT_EQ(po32_packet_decode(PO32_TAG_MARKER, nullptr, 4, &marker), PO32_ERR_INVALID);
    // A payload too short for its tag is a frame error, unlike the null pointers and unknown tags
    // above, which are invalid arguments.
    EXPECT_EQ(po32_packet_decode(PO32_TAG_MARKER, payload, 0, &marker), PO32_ERR_FRAME);
    EXPECT_EQ(po32_packet_decode(PO32_TAG_KNOB, payload, 1, &marker), PO32_ERR_FRAME);
}
