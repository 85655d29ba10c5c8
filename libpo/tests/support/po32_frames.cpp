/*
 * Turns records into packets, packets into frames and frames back into packets, and draws the
 * random records that feed this chain. The kit and state builders draw a record, overwrite the
 * fields that must cover every instrument or pattern, and encode it. All randomness comes from the
 * caller's generator, so the order of draws decides the data: adding or moving one changes every
 * later record for the same seed.
 */
#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace po32test {

// A failed encode is recorded but does not stop the test, so the packet is returned in either
// case.
po32_packet encode(uint16_t tag, const void *record) {
    po32_packet packet{};
    EXPECT_EQ(po32_packet_encode(tag, record, &packet), PO32_OK) << "tag " << tag;
    return packet;
}

std::vector<uint8_t> build_frame(const std::vector<po32_packet> &packets) {
    // Sums the exact frame size, so that the check on total below also proves that the builder
    // adds nothing beyond the fixed overheads.
    size_t capacity = PO32_MIN_FRAME_SIZE;
    for (const auto &packet : packets)
        capacity += packet.length + PO32_PACKET_OVERHEAD;
    std::vector<uint8_t> frame(capacity);
    po32_builder builder;
    po32_builder_init(&builder, frame.data(), frame.size());
    for (const auto &packet : packets)
        EXPECT_EQ(po32_builder_append(&builder, &packet), PO32_OK);
    size_t total = 0;
    EXPECT_EQ(po32_builder_finish(&builder, &total), PO32_OK);
    EXPECT_EQ(total, capacity);
    return frame;
}

static int collect(const po32_packet *packet, void *context) {
    static_cast<std::vector<po32_packet> *>(context)->push_back(*packet);
    return 0;
}

// The status is returned and not checked here, so a test can also walk a frame that is meant to
// fail.
Walk walk_frame(const std::vector<uint8_t> &frame) {
    Walk walk;
    walk.status = po32_frame_parse(frame.data(), frame.size(), collect, &walk.packets, &walk.tail);
    return walk;
}

// Both ends are included. Callers draw an int and cast it, because the standard distribution does
// not support 8-bit types.
static int uniform(std::mt19937 &rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

po32_patch random_patch(std::mt19937 &rng) {
    po32_patch patch{};
    patch.instrument = static_cast<uint8_t>(uniform(rng, 1, 16));
    patch.side = uniform(rng, 0, 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (float &value : patch.params.values)
        value = unit(rng);
    return patch;
}

po32_pattern random_pattern(std::mt19937 &rng) {
    po32_pattern pattern;
    po32_pattern_init(&pattern, static_cast<uint8_t>(uniform(rng, 0, 15)));
    for (int step = 0; step < PO32_STEP_COUNT; step++) {
        for (int lane = 0; lane < PO32_LANE_COUNT; lane++) {
            // Two of the three possible draws skip the lane, so about a third of the slots get a
            // trigger.
            if (uniform(rng, 0, 2) != 0)
                continue;
            // Each lane has its own four instruments, spaced 4 apart: lane 1 can draw 2, 6, 10 or
            // 14.
            auto instrument = static_cast<uint8_t>(lane + 1 + 4 * uniform(rng, 0, 3));
            EXPECT_EQ(po32_pattern_set_trigger(&pattern, step, instrument,
                                               static_cast<uint8_t>(uniform(rng, 1, 15))),
                      PO32_OK);
            // Entries are stored lane by lane with 16 steps each, so lane 2, step 5 is entry 37.
            // Slots without a trigger keep what the init call left there.
            pattern.morph[lane * 16 + step] = {static_cast<uint8_t>(uniform(rng, 0, 255)),
                                               static_cast<uint8_t>(uniform(rng, 0, 255))};
        }
        if (uniform(rng, 0, 3) == 0)
            po32_pattern_set_accent(&pattern, step, 1);
    }
    for (uint8_t &extra : pattern.extra)
        extra = static_cast<uint8_t>(uniform(rng, 0, 255));
    return pattern;
}

po32_state random_state(std::mt19937 &rng) {
    po32_state state{};
    for (auto &pair : state.morph) {
        pair = {static_cast<uint8_t>(uniform(rng, 0, 255)),
                static_cast<uint8_t>(uniform(rng, 0, 255))};
    }
    state.tempo = static_cast<uint8_t>(uniform(rng, 0, 255));
    state.swing = static_cast<uint8_t>(uniform(rng, 0, 255));
    // A chain may be empty. Entries past the drawn length stay 0 from the initialiser.
    state.chain_length = static_cast<uint8_t>(uniform(rng, 0, 16));
    for (int i = 0; i < state.chain_length; i++) {
        state.chain[i] = static_cast<uint8_t>(uniform(rng, 0, 15));
    }
    return state;
}

po32_knob random_knob(std::mt19937 &rng) {
    return {static_cast<uint8_t>(uniform(rng, 1, 16)), uniform(rng, 0, 1),
            static_cast<uint8_t>(uniform(rng, 0, 255))};
}

po32_marker random_marker(std::mt19937 &rng) {
    return {static_cast<uint8_t>(uniform(rng, 1, 16))};
}

std::vector<po32_packet> full_kit_packets(std::mt19937 &rng) {
    std::vector<po32_packet> packets;
    for (uint8_t instrument = 1; instrument <= 16; instrument++) {
        for (int side = 0; side < 2; side++) {
            po32_patch patch = random_patch(rng);
            // Replaces the drawn instrument and side, so that each of the 32 combinations occurs
            // exactly once.
            patch.instrument = instrument;
            patch.side = side;
            packets.push_back(encode(PO32_TAG_PATCH, &patch));
        }
        po32_knob pitch{instrument, PO32_KNOB_PITCH, 128};
        packets.push_back(encode(PO32_TAG_KNOB, &pitch));
    }
    return packets;
}

std::vector<po32_packet> full_state_packets(std::mt19937 &rng) {
    std::vector<po32_packet> packets;
    for (uint8_t instrument = 1; instrument <= 16; instrument++) {
        for (int side = 0; side < 2; side++) {
            po32_patch patch = random_patch(rng);
            patch.instrument = instrument;
            patch.side = side;
            packets.push_back(encode(PO32_TAG_PATCH, &patch));
        }
    }
    for (uint8_t number = 0; number < 16; number++) {
        po32_pattern pattern = random_pattern(rng);
        pattern.pattern_number = number;
        packets.push_back(encode(PO32_TAG_PATTERN, &pattern));
    }
    po32_state state = random_state(rng);
    // Forces a full chain after the draw. If 5 entries were drawn, the other 11 are 0, which is
    // still a valid pattern number.
    state.chain_length = 16;
    packets.push_back(encode(PO32_TAG_STATE, &state));
    return packets;
}

} // namespace po32test
