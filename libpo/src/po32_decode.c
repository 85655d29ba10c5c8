/*
** Whole-recording PO-32 decode: demodulate every sample, re-encode what arrives into a clean
** frame.
*/
#include "po/po32_builder.h"
#include "po/po32_modem.h"

#include <float.h>
#include <string.h>

/* Passed as the callback context to both push and flush, so an append error survives a callback
   that can only answer stop or go on. */
typedef struct collector {
    po32_builder *builder;
    int32_t status; /* first append failure, 0 while all fit */
} collector;

/* Appends a received packet; the builder recomputes its whitening and check value. */
static int collect_packet(const po32_packet *packet, void *context) {
    collector *into = context;
    int32_t status = po32_builder_append(into->builder, packet);
    if (status == PO32_OK)
        return 0;
    into->status = status;
    /* The demodulator marks itself stopped but push still returns PO32_OK, so the reason has to
       travel in status. */
    return 1;
}

int32_t po32_decode_f32(const float *samples, size_t count, po32_decode_report *report,
                        uint8_t *frame, size_t capacity, size_t *frame_length, float sample_rate) {
    if (report != NULL)
        memset(report, 0, sizeof *report);
    /* Cleared before the checks, so every failure return leaves it at 0. */
    if (frame_length != NULL)
        *frame_length = 0;
    /* The negated range test also turns away a NaN rate. */
    if (samples == NULL || count == 0 || !(sample_rate > 0.0f && sample_rate <= FLT_MAX) ||
        frame == NULL || frame_length == NULL) {
        return PO32_ERR_INVALID;
    }
    if (capacity < PO32_PREAMBLE_SIZE)
        return PO32_ERR_BUFFER;

    po32_builder builder;
    po32_builder_init(&builder, frame, capacity);
    collector into = {&builder, PO32_OK};
    po32_demodulator demodulator;
    po32_demodulator_init(&demodulator, sample_rate);
    int32_t status = po32_demodulator_push(&demodulator, samples, count, collect_packet, &into);
    if (status != PO32_OK)
        return status;
    /* Closes a last symbol that is at least half complete, which may be the one that finishes the
       tail. */
    po32_demodulator_flush(&demodulator, collect_packet, &into);
    /* Tested before done, since a full frame also leaves done at 0 and would otherwise come back
       as PO32_ERR_FRAME. */
    if (into.status != PO32_OK)
        return into.status;

    if (!demodulator.done) {
        if (report != NULL)
            report->packets = demodulator.packets;
        return PO32_ERR_FRAME;
    }
    /* The tail is rebuilt from the builder's own register; one packet with a 1-byte payload gives
       128 + 6 + 5 = 139 bytes. */
    status = po32_builder_finish(&builder, frame_length);
    if (status != PO32_OK)
        return status;
    if (report != NULL) {
        report->packets = demodulator.packets;
        report->done = 1;
        report->tail = demodulator.tail;
    }
    return PO32_OK;
}
