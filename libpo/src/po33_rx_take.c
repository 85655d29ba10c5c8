/*
** Takes: candidate streams kept for merging, with the timing that places each nibble back in
** its recording.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <string.h>

/* Nulling both pointers makes a second release harmless, since po_free skips null. A fixed timing
   has no knots and goes through the same way. */
static void timing_release(const po_allocator *allocator, po33_rx_timing *timing) {
    po_free(allocator, timing->knot_symbols);
    po_free(allocator, timing->knot_offsets);
    timing->knot_symbols = timing->knot_offsets = NULL;
}

void po33_take_free(po33_take *take) {
    if (take == NULL) return;
    /* The allocator sits inside the block that is freed last, so a copy on the stack serves all
       the releases. */
    po_allocator allocator = take->allocator;
    po_free(&allocator, take->coded);
    timing_release(&allocator, &take->timing[0]);
    timing_release(&allocator, &take->timing[1]);
    po_free(&allocator, take);
}

/* Copies a timing record, knots included (a fixed timing has none). */
static int32_t timing_copy(const po_allocator *allocator, const po33_rx_timing *from,
                           po33_rx_timing *to) {
    *to = *from;
    /* The struct copy has just borrowed the source's arrays. They are dropped at once so that a
       failure below can never free knots that belong to the source. */
    to->knot_symbols = to->knot_offsets = NULL;
    if (from->knot_count == 0) return PO_OK;
    size_t bytes = from->knot_count * sizeof(double);
    to->knot_symbols = po_alloc(allocator, bytes);
    to->knot_offsets = po_alloc(allocator, bytes);
    /* One of the two arrays may exist here. It stays in *to, and the caller's po33_take_free
       releases it. */
    if (to->knot_symbols == NULL || to->knot_offsets == NULL) return PO_ERR_NO_MEMORY;
    memcpy(to->knot_symbols, from->knot_symbols, bytes);
    memcpy(to->knot_offsets, from->knot_offsets, bytes);
    return PO_OK;
}

int32_t rx_take_make(const po_allocator *allocator, const uint8_t *coded, size_t length,
                     uint64_t active_start, uint64_t frame_start,
                     const po33_rx_timing timing[2], po33_take **out) {
    *out = NULL;
    po33_take *take = po_alloc(allocator, sizeof *take);
    if (take == NULL) return PO_ERR_NO_MEMORY;
    /* With everything zero, po33_take_free works from any later failure point: what has not been
       allocated yet is null. */
    memset(take, 0, sizeof *take);
    take->allocator = *allocator;
    take->active_start = active_start;
    take->frame_start = frame_start;
    take->length = length;
    take->coded = po_alloc(allocator, length);
    int32_t status = take->coded == NULL ? PO_ERR_NO_MEMORY : PO_OK;
    if (status == PO_OK) {
        memcpy(take->coded, coded, length);
        status = timing_copy(allocator, &timing[0], &take->timing[0]);
    }
    if (status == PO_OK) status = timing_copy(allocator, &timing[1], &take->timing[1]);
    if (status != PO_OK) {
        po33_take_free(take);
        return status;
    }
    *out = take;
    return PO_OK;
}

const uint8_t *po33_take_coded(const po33_take *take, size_t *length) {
    if (take == NULL) {
        if (length != NULL) *length = 0;
        return NULL;
    }
    if (length != NULL) *length = take->length;
    return take->coded;
}

/* The position is the mean of the two channels' symbol edges, moved from the active span to the
   recording. n may equal twice the length, which gives the end of the last nibble: a length of 3
   accepts 0..6 and answers -1 for 7. */
double po33_take_nibble_frame(const po33_take *take, uint64_t n) {
    if (take == NULL || n > 2 * (uint64_t)take->length) return -1;
    double symbol = (double)(take->frame_start + n + 1);
    double sum = 0;
    for (int channel = 0; channel < 2; channel++) {
        double edge = po33_rx_symbol_edge(&take->timing[channel], symbol);
        sum += edge > 0 ? edge : 0;
    }
    /* With active_start 5000 and edges 2000 and 2010, the answer is 5000 + 4010 / 2 = 7005. */
    return (double)take->active_start + sum / 2;
}
