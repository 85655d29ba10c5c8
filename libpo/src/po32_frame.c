/*
** PO-32 frame layer: the CRC register, whitening, the tag table, reading one packet or the tail,
** and walking a whole frame. Byte-at-a-time arithmetic without tables; a frame of a few kilobytes
** is walked in microseconds.
*/
#include "po/po32_frame.h"

/* 124 bytes of alternating bits for the receiver to settle on, then the synchronisation word. */
#define FILL4 0x55, 0x55, 0x55, 0x55
#define FILL16 FILL4, FILL4, FILL4, FILL4
const uint8_t PO32_PREAMBLE[PO32_PREAMBLE_SIZE] = {FILL16, FILL16, FILL16, FILL16, FILL16,
                                                   FILL16, FILL16, FILL4,  FILL4,  FILL4,
                                                   0x14,   0x19,   0x9D,   0xCF};
#undef FILL16
#undef FILL4

const po32_tag_spec po32_tag_specs[PO32_TAG_COUNT] = {
    {PO32_TAG_PATCH, 43, 43, "patch"}, {PO32_TAG_PATTERN, 211, 211, "pattern"},
    {PO32_TAG_STATE, 35, 70, "state"}, {PO32_TAG_KNOB, 2, 2, "knob"},
    {PO32_TAG_MARKER, 1, 1, "marker"}, {PO32_TAG_UNNAMED, 1, 1, "unnamed"},
};

const uint8_t *po32_preamble_bytes(void) {
    return PO32_PREAMBLE;
}

const po32_tag_spec *po32_tag_spec_find(uint16_t tag) {
    for (int i = 0; i < PO32_TAG_COUNT; i++) {
        if (po32_tag_specs[i].tag == tag)
            return &po32_tag_specs[i];
    }
    return NULL;
}

int32_t po32_tag_length_valid(uint16_t tag, size_t length) {
    const po32_tag_spec *row = po32_tag_spec_find(tag);
    return row != NULL && length >= row->min_length && length <= row->max_length;
}

uint16_t po32_crc_mix_state(uint16_t state, uint8_t x) {
    unsigned mixed = x ^ (x >> 4);
    return (uint16_t)((((unsigned)state << 8) ^ (mixed << 12) ^ (mixed << 5) ^ mixed) & 0xFFFFu);
}

uint16_t po32_crc_update(uint16_t state, uint8_t byte) {
    return po32_crc_mix_state(state, (uint8_t)(((state >> 8) ^ byte) & 0xFFu));
}

uint8_t po32_whiten_byte(uint16_t state, uint8_t byte) {
    return (uint8_t)((byte + (state & 0xFFu)) & 0xFFu);
}

uint8_t po32_unwhiten_byte(uint16_t state, uint8_t byte) {
    return (uint8_t)((byte - (state & 0xFFu)) & 0xFFu);
}

/* Unwhitens one received byte under *state and feeds the data byte to the register. */
static uint8_t take_byte(uint16_t *state, uint8_t received) {
    uint8_t data = po32_unwhiten_byte(*state, received);
    *state = po32_crc_update(*state, data);
    return data;
}

int32_t po32_packet_decode_bytes(const uint8_t *bytes, size_t available, uint16_t *state,
                                 size_t *consumed, po32_packet *packet) {
    if (bytes == NULL || state == NULL || consumed == NULL || packet == NULL) {
        return PO32_ERR_INVALID;
    }
    if (available < PO32_PACKET_OVERHEAD)
        return PO32_ERR_FRAME;

    /* Work on a copy: a failed read leaves the caller's register untouched. */
    uint16_t running = *state;
    uint8_t tag_low = take_byte(&running, bytes[0]);
    uint8_t tag_high = take_byte(&running, bytes[1]);
    uint8_t length = take_byte(&running, bytes[2]);
    uint16_t tag = (uint16_t)(tag_low | (tag_high << 8));

    if (!po32_tag_length_valid(tag, length))
        return PO32_ERR_FRAME;
    if (available < (size_t)length + PO32_PACKET_OVERHEAD)
        return PO32_ERR_FRAME;

    uint8_t payload[PO32_MAX_PAYLOAD];
    for (size_t i = 0; i < length; i++)
        payload[i] = take_byte(&running, bytes[3 + i]);

    /* The check value is the register after the payload; each of its bytes is itself whitened
    ** and fed, so the second one is unwhitened under a register that includes the first. */
    uint16_t check_state = running;
    uint8_t check_low = take_byte(&running, bytes[3 + length]);
    uint8_t check_high = take_byte(&running, bytes[4 + length]);
    if (check_low != (check_state & 0xFFu) || check_high != (check_state >> 8)) {
        return PO32_ERR_FRAME;
    }

    packet->tag = tag;
    packet->start = 0;
    packet->length = length;
    for (size_t i = 0; i < length; i++)
        packet->payload[i] = payload[i];
    for (size_t i = length; i < sizeof packet->payload; i++)
        packet->payload[i] = 0;
    packet->check_low = check_low;
    packet->check_high = check_high;
    packet->check_state = check_state;
    packet->check_ok = 1;
    *consumed = (size_t)length + PO32_PACKET_OVERHEAD;
    *state = running;
    return PO32_OK;
}

int32_t po32_final_tail_decode(uint16_t state, const uint8_t *bytes, size_t available,
                               po32_tail *tail) {
    if (bytes == NULL || available < PO32_TAIL_SIZE)
        return PO32_ERR_INVALID;

    uint16_t running = state;
    uint8_t tag_low = take_byte(&running, bytes[0]);
    uint8_t tag_high = take_byte(&running, bytes[1]);
    if (tag_low != (PO32_TAG_TAIL & 0xFFu) || tag_high != (PO32_TAG_TAIL >> 8)) {
        return PO32_ERR_FRAME;
    }
    uint16_t after_tag = running;
    /* Byte 2 is the only raw byte after the preamble: not whitened and not fed. */
    if (bytes[2] != (after_tag & 0xFFu))
        return PO32_ERR_FRAME;

    /* The closing value replaces the register, then goes out like a packet's check value. */
    uint16_t closing = po32_crc_update(after_tag, 0x00);
    running = closing;
    uint8_t closing_low = take_byte(&running, bytes[3]);
    if (closing_low != (closing & 0xFFu))
        return PO32_ERR_FRAME;
    uint8_t closing_high = take_byte(&running, bytes[4]);
    if (closing_high != (closing >> 8))
        return PO32_ERR_FRAME;

    if (tail != NULL) {
        tail->tag = PO32_TAG_TAIL;
        tail->raw_byte = bytes[2];
        tail->closing_low = closing_low;
        tail->closing_high = closing_high;
        tail->state_after_tag = after_tag;
        tail->closing_value = closing;
        tail->state_after = running;
    }
    return PO32_OK;
}

int32_t po32_frame_parse(const uint8_t *frame, size_t length, po32_packet_callback callback,
                         void *context, po32_tail *tail) {
    if (frame == NULL || length < PO32_MIN_FRAME_SIZE)
        return PO32_ERR_INVALID;
    for (size_t i = 0; i < PO32_PREAMBLE_SIZE; i++) {
        if (frame[i] != PO32_PREAMBLE[i])
            return PO32_ERR_FRAME;
    }

    uint16_t state = PO32_CRC_INIT;
    size_t offset = PO32_PREAMBLE_SIZE;
    po32_packet packet;
    for (;;) {
        /* A tail is tried first: no packet tag starts with the tail's first byte, so the two
        ** can never be confused. */
        if (po32_final_tail_decode(state, frame + offset, length - offset, tail) == PO32_OK) {
            return PO32_OK;
        }
        if (length - offset < PO32_TAIL_SIZE)
            return PO32_ERR_FRAME;
        size_t consumed = 0;
        if (po32_packet_decode_bytes(frame + offset, length - offset, &state, &consumed, &packet) !=
            PO32_OK) {
            return PO32_ERR_FRAME;
        }
        packet.start = offset;
        offset += consumed;
        if (callback != NULL && callback(&packet, context) != 0)
            return PO32_OK;
        if (offset >= length)
            return PO32_ERR_FRAME;
    }
}
