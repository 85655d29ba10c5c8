/*
** Fuzzes the PO-32 frame walk and the payload decoders with arbitrary bytes.
**
** Each input is walked twice: as it is, and behind a valid preamble so the fuzzer reaches the
** packet reader without first having to discover the 128 preamble bytes. Every packet the walk
** accepts is decoded; a record that decodes must encode again, and patches and states to the
** very same payload bytes.
*/
#include "po/po32.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define MAX_FRAME 8192

typedef union any_record {
    po32_patch patch;
    po32_pattern pattern;
    po32_state state;
    po32_knob knob;
    po32_marker marker;
} any_record;

static void check_packet(uint16_t tag, const uint8_t *payload, size_t length) {
    any_record record;
    if (po32_packet_decode(tag, payload, length, &record) != PO32_OK)
        return;
    po32_packet again;
    if (po32_packet_encode(tag, &record, &again) != PO32_OK)
        abort();
    /* Patches and states keep every bit they use. Patterns drop undecodable trigger bytes,
    ** knobs and markers their spare bits, so only the first two must come back unchanged. */
    int lossless = tag == PO32_TAG_PATCH || tag == PO32_TAG_STATE;
    if (lossless && memcmp(again.payload, payload, (size_t)again.length) != 0)
        abort();
}

static int on_packet(const po32_packet *packet, void *context) {
    (void)context;
    if (packet->check_ok != 1 || packet->length > PO32_MAX_PAYLOAD)
        abort();
    check_packet(packet->tag, packet->payload, (size_t)packet->length);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    po32_tail tail;
    po32_frame_parse(data, size, on_packet, NULL, &tail);

    static uint8_t framed[PO32_PREAMBLE_SIZE + MAX_FRAME];
    size_t body = size < MAX_FRAME ? size : MAX_FRAME;
    memcpy(framed, po32_preamble_bytes(), PO32_PREAMBLE_SIZE);
    memcpy(framed + PO32_PREAMBLE_SIZE, data, body);
    po32_frame_parse(framed, PO32_PREAMBLE_SIZE + body, on_packet, NULL, &tail);

    /* The decoders on their own, tag from the first two bytes. */
    if (size >= 2)
        check_packet((uint16_t)(data[0] | (data[1] << 8)), data + 2, size - 2);
    return 0;
}
