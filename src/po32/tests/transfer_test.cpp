// Filling the builder from interface records: sounds, encoded records and patterns.
#include "po32/transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace voltane;
using namespace voltane::po32;

namespace {

// Neighbouring values differ by 0.04 and the offset shifts them all, so a parameter sent from the
// wrong index or the wrong side shows up as a wrong value.
Params ramp(float offset) {
    Params params{};
    for (int k = 0; k < PO32_PARAM_COUNT; k++)
        params.values[k] = offset + 0.04f * k;
    return params;
}

// A frame under construction with the memory it is written to. The builder gets the buffer's
// address once, in the constructor, so the vector must not be resized and a Frame should not be
// copied.
struct Frame {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
    po32_builder builder{};
    Frame() { po32_builder_init(&builder, buffer.data(), buffer.size()); }

    // Finishes the frame and returns its packets in order.
    std::vector<po32_packet> packets() {
        size_t length = 0;
        EXPECT_EQ(po32_builder_finish(&builder, &length), PO32_OK);
        std::vector<po32_packet> out;
        // The lambda captures nothing so that it can convert to the C callback pointer; the output
        // vector travels through the context argument instead. Returning 0 lets the parse go on to
        // the next packet.
        auto collect = [](const po32_packet *packet, void *context) {
            static_cast<std::vector<po32_packet> *>(context)->push_back(*packet);
            return 0;
        };
        EXPECT_EQ(po32_frame_parse(buffer.data(), length, collect, &out, nullptr), PO32_OK);
        return out;
    }
};

// Checks the tag before decoding, but with EXPECT, so a wrong packet is reported and a knob still
// comes back for the caller's own checks.
po32_knob knob_of(const po32_packet &packet) {
    po32_knob knob{};
    EXPECT_EQ(packet.tag, PO32_TAG_KNOB);
    EXPECT_EQ(po32_packet_decode(packet.tag, packet.payload, packet.length, &knob), PO32_OK);
    return knob;
}

} // namespace

// The packet order is part of what is tested: patch side 0, patch side 1, pitch knob, morph knob.
// The count is asserted first because the indexing below relies on it.
TEST(AppendSound, SendsBothEndsThePitchKnobAndTheMorphKnob) {
    Frame frame;
    InstrumentPatch sound{7, ramp(0.0f), ramp(0.1f), 0.5f};
    ASSERT_TRUE(append_sound(frame.builder, sound).ok());
    std::vector<po32_packet> packets = frame.packets();
    ASSERT_EQ(packets.size(), 4u);
    for (int side = 0; side < 2; side++) {
        po32_patch patch{};
        ASSERT_EQ(packets[side].tag, PO32_TAG_PATCH);
        ASSERT_EQ(po32_packet_decode(PO32_TAG_PATCH, packets[side].payload, 43, &patch), PO32_OK);
        EXPECT_EQ(patch.instrument, 7);
        EXPECT_EQ(patch.side, side);
        const Params &sent = side == 0 ? sound.left : sound.right;
        // Value 20 is 0.8 on the left and 0.9 on the right, so swapped ends would fail. The
        // tolerance is one step of a 16-bit scale.
        EXPECT_NEAR(patch.params.values[20], sent.values[20], 1.0 / 65535);
    }
    po32_knob pitch = knob_of(packets[2]);
    EXPECT_EQ(pitch.kind, PO32_KNOB_PITCH);
    EXPECT_EQ(pitch.value, 128);
    po32_knob morph = knob_of(packets[3]);
    EXPECT_EQ(morph.kind, PO32_KNOB_MORPH);
    EXPECT_EQ(morph.instrument, 7);
    EXPECT_EQ(morph.value, 128);
}

TEST(AppendSound, TwoSoundsWithoutMorphMakeA339ByteFrame) {
    Frame frame;
    ASSERT_TRUE(append_sound(frame.builder, {1, ramp(0), ramp(0), std::nullopt}).ok());
    ASSERT_TRUE(append_sound(frame.builder, {16, ramp(0), ramp(0), std::nullopt}).ok());
    size_t length = 0;
    ASSERT_EQ(po32_builder_finish(&frame.builder, &length), PO32_OK);
    // Each sound takes two patch packets of 48 bytes and one knob packet of 7, which is 103. With
    // the 128 bytes present from the start and 5 more at the end, that gives 128 + 206 + 5 = 339.
    EXPECT_EQ(length, 128u + 2 * (2 * 48 + 7) + 5);
}

TEST(AppendSound, MorphKnobValues) {
    struct Case {
        float morph;
        uint8_t value;
    };
    // A morph of 0 to 1 covers 1 to 255, so 0.5 lands halfway at 128, and values outside that
    // range are held at the nearer end.
    for (Case c :
         {Case{0.0f, 1}, Case{1.0f, 255}, Case{0.5f, 128}, Case{-2.0f, 1}, Case{3.0f, 255}}) {
        Frame frame;
        ASSERT_TRUE(append_sound(frame.builder, {2, ramp(0), ramp(0), c.morph}).ok());
        // Index 3 is the morph knob, after two patches and the pitch knob. The temporary vector
        // lives until the end of the full expression, so the reference into it stays valid during
        // the call.
        EXPECT_EQ(knob_of(frame.packets()[3]).value, c.value) << c.morph;
    }
}

TEST(AppendSound, RefusesInstrumentsOutsideTheKitBeforeWriting) {
    for (uint8_t instrument : {0, 17, 255}) {
        Frame frame;
        Status<> done = append_sound(frame.builder, {instrument, ramp(0), ramp(0), 0.2f});
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(),
                  "instrument " + std::to_string(instrument) + " out of range (1..16)");
        // An initialised builder already has length 128, so an unchanged length proves that no
        // packet was appended.
        EXPECT_EQ(frame.builder.length, 128u);
    }
}

TEST(AppendOperations, ReportFailuresWithTheirStatus) {
    Frame frame;
    // Side 2 is refused by the encoder, so the builder isn't reached and the frame can still be
    // finished further down.
    EXPECT_EQ(append_patch(frame.builder, 3, 2, ramp(0)).error(),
              "packet_encode failed (status -2)");
    po32_knob bad_kind{3, 2, 0};
    EXPECT_EQ(append_encoded(frame.builder, PO32_TAG_KNOB, &bad_kind).error(),
              "packet_encode(tag 0xa354) failed (status -1)");
    po32_marker marker{1};
    EXPECT_EQ(append_encoded(frame.builder, PO32_TAG_UNNAMED, &marker).error(),
              "packet_encode(tag 0xb892) failed (status -1)");

    // From here on the records themselves are valid; it is the finished builder that refuses them,
    // so the failures move from the encode step to the append step.
    ASSERT_EQ(po32_builder_finish(&frame.builder, nullptr), PO32_OK);
    EXPECT_EQ(append_patch(frame.builder, 3, 0, ramp(0)).error(),
              "builder_append failed (status -4)");
    po32_knob pitch{3, PO32_KNOB_PITCH, 128};
    EXPECT_EQ(append_encoded(frame.builder, PO32_TAG_KNOB, &pitch).error(),
              "builder_append(tag 0xa354) failed (status -4)");
    // The message has no tag because it comes unchanged from the first patch, the packet a sound
    // starts with.
    EXPECT_EQ(append_sound(frame.builder, {3, ramp(0), ramp(0), std::nullopt}).error(),
              "builder_append failed (status -4)");
}

TEST(BuildPattern, RefusesBadInputsWithTheFirstFailure) {
    struct Case {
        uint8_t pattern_number;
        std::vector<StepInput> steps;
        std::string message;
    };
    // Lanes repeat every four instruments: 1 and 5 both fall in the first lane, 4 and 16 both in
    // the fourth. The last case has two bad triggers and expects the message of the first, since
    // triggers are checked in the order given.
    std::vector<Case> cases = {
        {16, {}, "pattern_number out of range (0..15)"},
        {0, {{16, 1, 1, false, {}}}, "step 16 out of range (0..15)"},
        {0, {{0, 0, 1, false, {}}}, "instrument 0 out of range (1..16)"},
        {0, {{0, 17, 1, false, {}}}, "instrument 17 out of range (1..16)"},
        {0, {{0, 1, 16, false, {}}}, "fill_rate 16 out of range (1..15)"},
        {0,
         {{3, 1, 1, false, {}}, {3, 5, 1, false, {}}},
         "two sounds in lane 1 on step 3 (lane is monophonic)"},
        {0,
         {{0, 4, 1, false, {}}, {0, 16, 1, false, {}}},
         "two sounds in lane 4 on step 0 (lane is monophonic)"},
        {0, {{20, 1, 1, false, {}}, {0, 0, 1, false, {}}}, "step 20 out of range (0..15)"},
    };
    for (const Case &c : cases) {
        Result<po32_pattern> built = build_pattern_packet(c.pattern_number, c.steps);
        ASSERT_FALSE(built.ok()) << c.message;
        EXPECT_EQ(built.error(), c.message);
    }
}

TEST(BuildPattern, FillsTriggersAccentsAndMorphs) {
    std::vector<StepInput> steps = {
        {2, 1, 0, false, {}},    // fill rate 0 is sent as 1
        {2, 2, 15, false, 0.5f}, // another lane on the same step is fine
        {2, 12, 7, true, {}},    // the accent reaches the earlier triggers of step 2 too
        {9, 12, 15, true, 1.0f},
    };
    Result<po32_pattern> built = build_pattern_packet(5, steps);
    ASSERT_TRUE(built.ok()) << built.error();
    const po32_pattern &pattern = *built;
    EXPECT_EQ(pattern.pattern_number, 5);
    // Triggers are indexed as lane * 16 + step with lanes counted from 0, so instrument 12 on step
    // 2 sits at 3 * 16 + 2.
    EXPECT_EQ(pattern.triggers[0 * 16 + 2].instrument, 1);
    EXPECT_EQ(pattern.triggers[0 * 16 + 2].fill_rate, 1);
    EXPECT_EQ(pattern.triggers[0 * 16 + 2].accent, 1);
    EXPECT_EQ(pattern.triggers[1 * 16 + 2].accent, 1);
    EXPECT_EQ(pattern.triggers[3 * 16 + 2].fill_rate, 7);
    EXPECT_EQ(pattern.accent_mask, (1u << 2) | (1u << 9));
    EXPECT_EQ(pattern.morph[1 * 16 + 2].value, 128);
    // Instrument 1 was given no morph, so nothing replaced its pair and the value is 1, the same
    // as for a morph of 0.
    EXPECT_EQ(pattern.morph[0 * 16 + 2].value, 1);
    EXPECT_EQ(pattern.morph[3 * 16 + 9].value, 255);

    po32_packet packet{};
    ASSERT_EQ(po32_packet_encode(PO32_TAG_PATTERN, &pattern, &packet), PO32_OK);
    // In both expected bytes the low four bits equal the fill rate, 15 here and 1 below, where the
    // input gave 0.
    EXPECT_EQ(packet.payload[1 + 48 * 3 + 9], 0xAF);
    EXPECT_EQ(packet.payload[1 + 48 * 0 + 2], 0x81);
}
