/*
** PO-32 transfer builder: preamble, whitened packets with their check values, and the tail.
*/
#include "po/po32_builder.h"

#include <string.h>

void po32_builder_init(po32_builder *builder, uint8_t *buffer, size_t capacity) {
    if (builder == NULL)
        return;
    builder->buffer = buffer;
    builder->capacity = capacity;
    po32_builder_reset(builder);
}

void po32_builder_reset(po32_builder *builder) {
    if (builder == NULL)
        return;
    builder->length = 0;
    builder->state = PO32_CRC_INIT;
    builder->finished = 0;
    if (builder->buffer != NULL && builder->capacity >= PO32_PREAMBLE_SIZE) {
        memcpy(builder->buffer, PO32_PREAMBLE, PO32_PREAMBLE_SIZE);
        builder->length = PO32_PREAMBLE_SIZE;
    }
}

int32_t po32_builder_write_byte(po32_builder *builder, uint8_t byte) {
    if (builder == NULL || builder->buffer == NULL)
        return PO32_ERR_INVALID;
    if (builder->length >= builder->capacity)
        return PO32_ERR_BUFFER;
    builder->buffer[builder->length++] = po32_whiten_byte(builder->state, byte);
    builder->state = po32_crc_update(builder->state, byte);
    return PO32_OK;
}

/* The checks every append and the finish share: a buffer, and a preamble already in it. */
static int32_t check_ready(const po32_builder *builder) {
    if (builder == NULL || builder->buffer == NULL)
        return PO32_ERR_INVALID;
    if (builder->capacity < PO32_PREAMBLE_SIZE || builder->length < PO32_PREAMBLE_SIZE) {
        return PO32_ERR_BUFFER;
    }
    return PO32_OK;
}

/* Writes the register's current value as two data bytes, low byte first. The second byte is
** whitened under a register that already includes the first. */
static int32_t write_state(po32_builder *builder, uint16_t value) {
    int32_t status = po32_builder_write_byte(builder, (uint8_t)(value & 0xFFu));
    if (status != PO32_OK)
        return status;
    return po32_builder_write_byte(builder, (uint8_t)(value >> 8));
}

int32_t po32_builder_append_packet(po32_builder *builder, uint16_t tag, const uint8_t *payload,
                                   size_t length, size_t *start) {
    if (builder == NULL || builder->buffer == NULL || (payload == NULL && length != 0)) {
        return PO32_ERR_INVALID;
    }
    int32_t status = check_ready(builder);
    if (status != PO32_OK)
        return status;
    if (builder->finished)
        return PO32_ERR_FRAME;
    if (length > PO32_MAX_PAYLOAD)
        return PO32_ERR_RANGE;
    if (builder->capacity - builder->length < length + PO32_PACKET_OVERHEAD) {
        return PO32_ERR_BUFFER;
    }

    if (start != NULL)
        *start = builder->length;
    /* None of these writes can fail after the capacity check above. */
    po32_builder_write_byte(builder, (uint8_t)(tag & 0xFFu));
    po32_builder_write_byte(builder, (uint8_t)(tag >> 8));
    po32_builder_write_byte(builder, (uint8_t)length);
    for (size_t i = 0; i < length; i++)
        po32_builder_write_byte(builder, payload[i]);
    return write_state(builder, builder->state);
}

int32_t po32_builder_append(po32_builder *builder, const po32_packet *packet) {
    if (packet == NULL)
        return PO32_ERR_INVALID;
    /* A length above 255 is refused before any payload byte is read. */
    return po32_builder_append_packet(builder, packet->tag, packet->payload, (size_t)packet->length,
                                      NULL);
}

int32_t po32_builder_finish(po32_builder *builder, size_t *total) {
    int32_t status = check_ready(builder);
    if (status != PO32_OK)
        return status;
    if (!builder->finished) {
        if (builder->capacity - builder->length < PO32_TAIL_SIZE)
            return PO32_ERR_BUFFER;
        po32_builder_write_byte(builder, (uint8_t)(PO32_TAG_TAIL & 0xFFu));
        po32_builder_write_byte(builder, (uint8_t)(PO32_TAG_TAIL >> 8));
        /* One raw byte, neither whitened nor fed: the register's low byte after the tag. */
        builder->buffer[builder->length++] = (uint8_t)(builder->state & 0xFFu);
        /* The closing value replaces the register and goes out like a check value. */
        builder->state = po32_crc_update(builder->state, 0x00);
        write_state(builder, builder->state);
        builder->finished = 1;
    }
    if (total != NULL)
        *total = builder->length;
    return PO32_OK;
}
