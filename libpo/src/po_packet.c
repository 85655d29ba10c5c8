/*
** Packet read/write and the body walk. See po_packet.h for the wire layout.
*/
#include "po/po_packet.h"

#include "po/po_core.h"

#include "po/po32_frame.h"

#include <string.h>

/* The rolling check is the PO-32 frame codec's CRC-16 register (polynomial 0x1021). */
static uint8_t whiten(uint16_t state, uint8_t plain) { return (uint8_t)(plain + (state & 0xFFu)); }

static uint8_t unwhiten(uint16_t state, uint8_t coded) {
    return (uint8_t)(coded - (state & 0xFFu));
}

/* Emits one plain byte as coded and advances the state by the plain byte. */
static uint8_t put_byte(uint16_t *state, uint8_t plain) {
    uint8_t coded = whiten(*state, plain);
    *state = po32_crc_update(*state, plain);
    return coded;
}

/*
** Takes one byte of the stream and returns it plain, advancing the state. Raw streams carry
** plain bytes already; coded ones are unwhitened first.
*/
static uint8_t take_byte(uint16_t *state, uint8_t byte, int whitened) {
    uint8_t plain = whitened ? unwhiten(*state, byte) : byte;
    *state = po32_crc_update(*state, plain);
    return plain;
}

int32_t po_packet_write(uint16_t *state, uint16_t tag, const uint8_t *payload, size_t n,
                        uint8_t *output, size_t capacity, po_body_report *report) {
    if (state == NULL || output == NULL || (payload == NULL && n > 0)) return PO_ERR_INVALID;
    if (n > PO_PACKET_MAX_PAYLOAD) return PO_ERR_RANGE;
    if (capacity < n + PO_PACKET_OVERHEAD) return PO_ERR_BUFFER_SMALL;

    uint16_t s = *state;
    size_t at = 0;
    output[at++] = put_byte(&s, (uint8_t)(tag & 0xFFu));
    output[at++] = put_byte(&s, (uint8_t)(tag >> 8));
    output[at++] = put_byte(&s, (uint8_t)n);
    for (size_t i = 0; i < n; i++) output[at++] = put_byte(&s, payload[i]);
    /* The trailer is the state reached here; its second byte is whitened with the state that
       already includes the first. */
    uint16_t trailer = s;
    output[at++] = put_byte(&s, (uint8_t)(trailer & 0xFFu));
    output[at++] = put_byte(&s, (uint8_t)(trailer >> 8));

    *state = s;
    if (report != NULL) {
        memset(report, 0, sizeof *report);
        report->body_length = at;
    }
    return PO_OK;
}

/*
** Reads one packet from a coded (whitened != 0) or raw stream. Shared by po_packet_read and
** the walk over raw bodies, which differ only in whether bytes are unwhitened.
*/
static int32_t read_packet(const uint8_t *bytes, size_t length, uint16_t *state, int whitened,
                           po_packet *packet, size_t *size) {
    if (length < 3) return PO_ERR_TRUNCATED;
    uint16_t s = *state;
    uint8_t tag_low = take_byte(&s, bytes[0], whitened);
    uint8_t tag_high = take_byte(&s, bytes[1], whitened);
    uint8_t n = take_byte(&s, bytes[2], whitened);
    if (length < (size_t)n + PO_PACKET_OVERHEAD) return PO_ERR_TRUNCATED;

    for (size_t i = 0; i < n; i++) packet->payload[i] = take_byte(&s, bytes[3 + i], whitened);
    uint16_t expected = s;
    uint8_t trailer_low = take_byte(&s, bytes[3 + n], whitened);
    uint8_t trailer_high = take_byte(&s, bytes[4 + n], whitened);
    uint16_t trailer = (uint16_t)(trailer_low | (trailer_high << 8));
    if (trailer != expected) return PO_ERR_CHECK;

    packet->tag = (uint16_t)(tag_low | (tag_high << 8));
    packet->length = n;
    packet->trailer = trailer;
    packet->offset = 0;
    *size = (size_t)n + PO_PACKET_OVERHEAD;
    *state = s;
    return PO_OK;
}

int32_t po_packet_read(const uint8_t *bytes, size_t length, uint16_t *state, po_packet *packet,
                       size_t *size) {
    if (packet == NULL || size == NULL || state == NULL) return PO_ERR_INVALID;
    if (bytes == NULL && length != 0) return PO_ERR_INVALID;
    return read_packet(bytes, length, state, 1, packet, size);
}

int32_t po_whiten_bytes(uint16_t *state, const uint8_t *input, uint8_t *output, size_t length) {
    if ((input == NULL || output == NULL) && length != 0) return PO_ERR_INVALID;
    uint16_t s = state != NULL ? *state : (uint16_t)PO_BODY_INITIAL_STATE;
    for (size_t i = 0; i < length; i++) output[i] = put_byte(&s, input[i]);
    if (state != NULL) *state = s;
    return PO_OK;
}

/* Writes the plain form of a packet that was read from the stream, at its own offset. */
static void store_plain(const po_packet *packet, uint8_t *out) {
    out[0] = (uint8_t)(packet->tag & 0xFFu);
    out[1] = (uint8_t)(packet->tag >> 8);
    out[2] = packet->length;
    memcpy(out + 3, packet->payload, packet->length);
    out[3 + packet->length] = (uint8_t)(packet->trailer & 0xFFu);
    out[4 + packet->length] = (uint8_t)(packet->trailer >> 8);
}

/*
** The walk shared by parsing (coded input) and encoding (raw input). When raw is given, each
** packet's plain bytes are copied there; the copy only makes sense for coded input.
*/
static int32_t walk_body(int32_t device, const uint8_t *bytes, size_t length, int whitened,
                         uint8_t *raw, size_t raw_capacity, po_packet_callback callback,
                         void *context, po_body_report *report) {
    po_body_report local;
    if (report == NULL) report = &local;
    memset(report, 0, sizeof *report);
    if (device == PO_DEVICE_PO32 || device == PO_DEVICE_PO35) return PO_ERR_UNSUPPORTED;
    if (device != PO_DEVICE_PO33) return PO_ERR_INVALID;
    if (bytes == NULL) return length != 0 ? PO_ERR_INVALID : PO_ERR_TRUNCATED;

    uint16_t state = PO_BODY_INITIAL_STATE;
    size_t offset = 0;
    uint64_t count = 0;
    po_packet packet;
    for (;;) {
        size_t remaining = length - offset;
        int32_t status;
        report->packet_count = count;
        report->failing_offset = offset;
        if (raw != NULL && remaining >= 3) {
            /* Peek at the length byte to refuse a packet that is all there but won't fit. */
            uint16_t peek = state;
            take_byte(&peek, bytes[offset], whitened);
            take_byte(&peek, bytes[offset + 1], whitened);
            size_t size = (size_t)take_byte(&peek, bytes[offset + 2], whitened) +
                          PO_PACKET_OVERHEAD;
            if (size <= remaining && (size > raw_capacity || offset > raw_capacity - size))
                return PO_ERR_BUFFER_SMALL;
        }
        size_t size = 0;
        status = read_packet(bytes + offset, remaining, &state, whitened, &packet, &size);
        if (status != PO_OK) return status;
        if (count == 0 && (packet.tag != PO33_TAG_START || packet.length != 0))
            return PO_ERR_NO_START;
        packet.offset = offset;
        if (raw != NULL) store_plain(&packet, raw + offset);
        count++;
        if (callback != NULL && callback(&packet, context) != 0) {
            report->packet_count = count;
            return PO_ERR_CANCELLED;
        }
        offset += size;
        if (count > 1 && packet.tag == PO33_TAG_FINISH && packet.length == 0) break;
    }
    report->body_length = offset;
    report->packet_count = count;
    report->final_state = state;
    report->failing_offset = 0;
    return PO_OK;
}

int32_t po_body_parse(int32_t device, const uint8_t *coded, size_t length, uint8_t *raw,
                      size_t raw_capacity, po_packet_callback callback, void *context,
                      po_body_report *report) {
    return walk_body(device, coded, length, 1, raw, raw_capacity, callback, context, report);
}

int32_t po_body_encode(int32_t device, const uint8_t *raw, size_t length, uint8_t *output,
                       size_t capacity, po_body_report *report) {
    po_body_report local;
    if (report == NULL) report = &local;
    if (raw == NULL || output == NULL) {
        memset(report, 0, sizeof *report);
        return PO_ERR_INVALID;
    }
    int32_t status = walk_body(device, raw, length, 0, NULL, 0, NULL, NULL, report);
    if (status != PO_OK) return status;
    if (report->body_length != length) {
        report->failing_offset = report->body_length;
        return PO_ERR_OBJECT_RULE;
    }
    if (capacity < length) return PO_ERR_BUFFER_SMALL;
    return po_whiten_bytes(NULL, raw, output, length);
}
