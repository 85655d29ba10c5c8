// Property test: random records survive encode → build → walk → decode.
#include "po/po32.h"
#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Parameters travel as 16-bit codes, so neighbouring values lie 1/65535 apart, about 0.0000153. A
// float that falls between two codes cannot come back exactly, hence a tolerance of one step
// instead of equality.
constexpr float kParamStep = 1.0f / 65535.0f;

void expect_same_patch(const po32_patch &sent, const po32_patch &got) {
    EXPECT_EQ(got.instrument, sent.instrument);
    EXPECT_EQ(got.side, sent.side);
    for (int k = 0; k < PO32_PARAM_COUNT; k++) {
        EXPECT_LE(std::fabs(got.params.values[k] - sent.params.values[k]), kParamStep) << k;
    }
}

// Unlike patch parameters, these fields must come back exactly. The slot number is streamed into
// the loop's checks so that a failure names the slot.
void expect_same_pattern(const po32_pattern &sent, const po32_pattern &got) {
    EXPECT_EQ(got.pattern_number, sent.pattern_number);
    EXPECT_EQ(got.accent_mask, sent.accent_mask);
    EXPECT_EQ(std::memcmp(got.extra, sent.extra, sizeof sent.extra), 0);
    for (int slot = 0; slot < PO32_PATTERN_SLOTS; slot++) {
        EXPECT_EQ(got.triggers[slot].instrument, sent.triggers[slot].instrument) << slot;
        EXPECT_EQ(got.triggers[slot].fill_rate, sent.triggers[slot].fill_rate) << slot;
        EXPECT_EQ(got.triggers[slot].accent, sent.triggers[slot].accent) << slot;
        EXPECT_EQ(got.morph[slot].flag, sent.morph[slot].flag) << slot;
        EXPECT_EQ(got.morph[slot].value, sent.morph[slot].value) << slot;
    }
}

void expect_same_state(const po32_state &sent, const po32_state &got) {
    EXPECT_EQ(std::memcmp(got.morph, sent.morph, sizeof sent.morph), 0);
    EXPECT_EQ(got.tempo, sent.tempo);
    EXPECT_EQ(got.swing, sent.swing);
    // This must precede the chain comparison: a wrong length ends the function here. Only the
    // first chain_length bytes are compared, so whatever follows them in either record may differ.
    ASSERT_EQ(got.chain_length, sent.chain_length);
    EXPECT_EQ(std::memcmp(got.chain, sent.chain, sent.chain_length), 0);
}

// One random record of any encodable kind, kept beside its packet.
struct Sent {
    // Selects which of the records below is in use; the others keep their zero initial values.
    uint16_t tag;
    po32_patch patch{};
    po32_pattern pattern{};
    po32_state state{};
    po32_knob knob{};
    po32_marker marker{};
};

Sent random_record(std::mt19937 &rng) {
    static const uint16_t tags[] = {PO32_TAG_PATCH, PO32_TAG_PATTERN, PO32_TAG_STATE, PO32_TAG_KNOB,
                                    PO32_TAG_MARKER};
    // The bounds are inclusive, so 0 to 4 covers the five tags. The remaining members take their
    // default initialisers.
    Sent sent{tags[std::uniform_int_distribution<int>(0, 4)(rng)]};
    switch (sent.tag) {
    case PO32_TAG_PATCH:
        sent.patch = po32test::random_patch(rng);
        break;
    case PO32_TAG_PATTERN:
        sent.pattern = po32test::random_pattern(rng);
        break;
    case PO32_TAG_STATE:
        sent.state = po32test::random_state(rng);
        break;
    case PO32_TAG_KNOB:
        sent.knob = po32test::random_knob(rng);
        break;
    default:
        sent.marker = po32test::random_marker(rng);
        break;
    }
    return sent;
}

// Returns a pointer into the argument, valid only while that Sent exists and stays where it is.
const void *record_of(const Sent &sent) {
    switch (sent.tag) {
    case PO32_TAG_PATCH:
        return &sent.patch;
    case PO32_TAG_PATTERN:
        return &sent.pattern;
    case PO32_TAG_STATE:
        return &sent.state;
    case PO32_TAG_KNOB:
        return &sent.knob;
    default:
        return &sent.marker;
    }
}

void expect_decodes_to(const po32_packet &packet, const Sent &sent) {
    ASSERT_EQ(packet.tag, sent.tag);
    // Giving the empty record the sent tag makes record_of pick the matching member as the
    // decoder's destination. The const_cast is legal because got itself is not const.
    Sent got{sent.tag};
    ASSERT_EQ(po32_packet_decode(packet.tag, packet.payload, packet.length,
                                 const_cast<void *>(record_of(got))),
              PO32_OK);
    switch (sent.tag) {
    case PO32_TAG_PATCH:
        expect_same_patch(sent.patch, got.patch);
        break;
    case PO32_TAG_PATTERN:
        expect_same_pattern(sent.pattern, got.pattern);
        break;
    case PO32_TAG_STATE:
        expect_same_state(sent.state, got.state);
        break;
    case PO32_TAG_KNOB:
        EXPECT_EQ(got.knob.instrument, sent.knob.instrument);
        EXPECT_EQ(got.knob.kind, sent.knob.kind);
        EXPECT_EQ(got.knob.value, sent.knob.value);
        break;
    default:
        EXPECT_EQ(got.marker.instrument, sent.marker.instrument);
        break;
    }
}

} // namespace

TEST(Po32RoundTrip, RandomRecordsSurviveAFrame) {
    // The fixed seed repeats the same sequence on each run with the same standard library, so the
    // trial number in a failure is enough to find it again.
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 200; trial++) {
        // Zero is a possible count, so frames without any packet are tried too.
        int count = std::uniform_int_distribution<int>(0, 12)(rng);
        std::vector<Sent> sent;
        std::vector<po32_packet> packets;
        for (int i = 0; i < count; i++) {
            sent.push_back(random_record(rng));
            // The record is encoded before the next push_back, which may move the vector's
            // elements and leave the pointer from record_of dangling.
            packets.push_back(po32test::encode(sent.back().tag, record_of(sent.back())));
        }
        po32test::Walk walk = po32test::walk_frame(po32test::build_frame(packets));
        ASSERT_EQ(walk.status, PO32_OK) << "trial " << trial;
        // Stops the test before the loop below could index past the shorter of the two vectors.
        ASSERT_EQ(walk.packets.size(), sent.size());
        for (size_t i = 0; i < sent.size(); i++) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " packet " << i);
            expect_decodes_to(walk.packets[i], sent[i]);
        }
    }
}

// The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and never end the
// loop.
TEST(Po32RoundTrip, EncodedParametersReadBackExactlyAfterOneTrip) {
    // Decoding then re-encoding is the identity on the wire codes.
    for (uint32_t code = 0; code <= 0xFFFF; code++) {
        ASSERT_EQ(po32_param_encode(po32_param_decode(static_cast<uint16_t>(code))), code);
    }
}
