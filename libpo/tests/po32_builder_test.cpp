// Transfer builder: capacity rules, finishing, and the bytes it writes.
#include "po/po32.h"
#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <vector>

// Exercises the transfer builder through its status codes, its running length and the bytes left
// in the caller's buffer. Init lays down a 128-byte preamble, each append adds a packet of payload
// plus 5 bytes, and finish adds a 5-byte tail. The builder carries its length and check state from
// one call to the next, so the expected sizes depend on call order. Here 127 bytes is one short of
// the preamble: length stays 0, later calls report the buffer error, and the 0xEE fill shows that
// the first byte was left alone.
TEST(Po32Builder, TooSmallABufferIsNeverUsable) {
    std::vector<uint8_t> buffer(127, 0xEE);
    po32_builder builder;
    po32_builder_init(&builder, buffer.data(), buffer.size());
    EXPECT_EQ(builder.length, 0u);
    uint8_t payload[2] = {1, 2};
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_KNOB, payload, 2, nullptr),
              PO32_ERR_BUFFER);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr),
              PO32_ERR_BUFFER);
    EXPECT_EQ(po32_builder_finish(&builder, nullptr), PO32_ERR_BUFFER);
    EXPECT_EQ(buffer[0], 0xEE) << "nothing written";
}

TEST(Po32Builder, RefusesMissingBuilderBufferOrPayload) {
    po32_builder builder;
    po32_builder_init(&builder, nullptr, 1000);
    uint8_t payload[1] = {0};
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr),
              PO32_ERR_INVALID);
    EXPECT_EQ(po32_builder_append_packet(nullptr, PO32_TAG_MARKER, payload, 1, nullptr),
              PO32_ERR_INVALID);
    EXPECT_EQ(po32_builder_write_byte(&builder, 1), PO32_ERR_INVALID);
    EXPECT_EQ(po32_builder_finish(nullptr, nullptr), PO32_ERR_INVALID);
    EXPECT_EQ(po32_builder_append(&builder, nullptr), PO32_ERR_INVALID);

    std::vector<uint8_t> buffer(300);
    po32_builder_init(&builder, buffer.data(), buffer.size());
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, nullptr, 1, nullptr),
              PO32_ERR_INVALID);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, nullptr, 0, nullptr), PO32_OK)
        << "an empty payload needs no pointer";
    // One more than the single length byte can hold. The packet would need 261 bytes and only 167
    // of the 300 remain, so getting the range error shows that the payload limit is tested before
    // capacity.
    std::vector<uint8_t> big(256);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, big.data(), 256, nullptr),
              PO32_ERR_RANGE);
}

TEST(Po32Builder, CapacityIsCheckedBeforeAnythingIsWritten) {
    // Room for the preamble, one 2-byte packet and the tail, exactly.
    std::vector<uint8_t> buffer(128 + 7 + 5);
    po32_builder builder;
    // With 139 bytes the packet ends at 128 + 7 = 135, leaving 4 for a 5-byte tail.
    po32_builder_init(&builder, buffer.data(), buffer.size() - 1);
    uint8_t payload[2] = {0x12, 128};
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_KNOB, payload, 2, nullptr), PO32_OK);
    EXPECT_EQ(po32_builder_finish(&builder, nullptr), PO32_ERR_BUFFER);
    EXPECT_EQ(builder.length, 135u) << "a refused tail writes nothing";

    // Capacity 135 is used up exactly by the first packet, so even a 1-byte payload, 6 bytes as a
    // packet, has no room.
    po32_builder_init(&builder, buffer.data(), buffer.size() - 5);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_KNOB, payload, 2, nullptr), PO32_OK);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr),
              PO32_ERR_BUFFER);
    EXPECT_EQ(builder.length, 135u) << "a refused packet writes nothing";

    po32_builder_init(&builder, buffer.data(), buffer.size());
    size_t start = 0, total = 0;
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_KNOB, payload, 2, &start), PO32_OK);
    EXPECT_EQ(start, 128u);
    EXPECT_EQ(po32_builder_finish(&builder, &total), PO32_OK);
    EXPECT_EQ(total, buffer.size());
    EXPECT_EQ(po32_frame_parse(buffer.data(), total, nullptr, nullptr, nullptr), PO32_OK);
}

TEST(Po32Builder, FinishOnceThenRefuseUntilReset) {
    std::vector<uint8_t> buffer(400);
    po32_builder builder;
    po32_builder_init(&builder, buffer.data(), buffer.size());
    uint8_t payload[1] = {0x30};
    ASSERT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr), PO32_OK);
    size_t first = 0, second = 0;
    ASSERT_EQ(po32_builder_finish(&builder, &first), PO32_OK);
    // Finishing again succeeds and reports the same 139 bytes, so the tail is not appended twice.
    ASSERT_EQ(po32_builder_finish(&builder, &second), PO32_OK);
    EXPECT_EQ(first, 128u + 6u + 5u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr),
              PO32_ERR_FRAME);
    EXPECT_EQ(builder.length, first);

    // Reset keeps the buffer and the preamble but rewinds length and check state, which lets
    // packets be appended again.
    po32_builder_reset(&builder);
    EXPECT_EQ(builder.length, 128u);
    EXPECT_EQ(builder.state, PO32_CRC_INIT);
    EXPECT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr), PO32_OK);
}

TEST(Po32Builder, WritesWhitenedBytesAndTheCheckValue) {
    std::vector<uint8_t> buffer(200);
    po32_builder builder;
    po32_builder_init(&builder, buffer.data(), buffer.size());
    uint8_t payload[1] = {0x3A};
    ASSERT_EQ(po32_builder_append_packet(&builder, PO32_TAG_MARKER, payload, 1, nullptr), PO32_OK);

    // Recompute the same five bytes by hand.
    const uint8_t data[4] = {0xB4, 0x4A, 0x01, 0x3A};
    uint16_t state = PO32_CRC_INIT;
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(buffer[128 + i], po32_whiten_byte(state, data[i])) << i;
        // The state advances by the plain byte, after that byte was whitened with the earlier
        // state; swapping the two steps would change every coded byte.
        state = po32_crc_update(state, data[i]);
    }
    // Saved before the trailer is written, because the trailer's own bytes move the state on.
    uint16_t check = state;
    EXPECT_EQ(buffer[132], po32_whiten_byte(state, check & 0xFF));
    state = po32_crc_update(state, check & 0xFF);
    EXPECT_EQ(buffer[133], po32_whiten_byte(state, check >> 8));
    // The builder's state also covers both trailer bytes, so a following packet continues from
    // there, not from the initial value.
    EXPECT_EQ(builder.state, po32_crc_update(state, check >> 8));
}
