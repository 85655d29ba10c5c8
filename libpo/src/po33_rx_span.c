/*
** The active span of a recording: where the carrier is loud. The band-pass keeps the
** carrier's band and drops hum, hiss and clicks outside it, so a block counts as active by its
** carrier energy alone.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>
#include <string.h>

#define SPAN_SECTIONS 4u
#define SPAN_CHUNK_SAMPLES 262144u
/* A block is active above this fraction of the loudest block's RMS. */
#define SPAN_THRESHOLD 0.2

int32_t po33_rx_active_span_progress(const float *samples, size_t frame_count, size_t stride,
                                     double sample_rate, const po_allocator *allocator,
                                     po33_rx_progress_tracker *progress, uint64_t *start,
                                     uint64_t *end) {
    if (samples == NULL || stride == 0 || start == NULL || end == NULL) return PO_ERR_INVALID;
    *start = *end = 0;
    po_allocator heap;
    if (po_allocator_resolve(allocator, &heap) != PO_OK) return PO_ERR_INVALID;
    po_sos sections[SPAN_SECTIONS];
    int32_t status = po_butter_bandpass(SPAN_SECTIONS, sections, 6000.0, 9500.0, sample_rate);
    if (status != PO_OK) return status;

    /* Blocks of 5 ms; the filter sees a margin of at least 20 ms beyond each chunk so that
       its edges have settled inside the chunk. */
    const size_t B = floor(0.005 * sample_rate) >= 1 ? (size_t)floor(0.005 * sample_rate) : 1;
    if (frame_count < B) return PO_ERR_NO_SIGNAL;
    const size_t M = (size_t)po_next_pow2((uint64_t)floor(0.02 * sample_rate) + 64);
    const size_t blocks_per_chunk = SPAN_CHUNK_SAMPLES / B + 1;
    const size_t blocks = (frame_count + B - 1) / B;
    const size_t longest = blocks_per_chunk * B + 2 * M;

    double *rms = po_alloc(&heap, blocks * sizeof(double));
    double *filtered = po_alloc(&heap, longest * sizeof(double));
    if (rms == NULL || filtered == NULL) {
        po_free(&heap, rms);
        po_free(&heap, filtered);
        return PO_ERR_NO_MEMORY;
    }
    double loudest = 0;
    for (size_t first = 0; first < blocks && status == PO_OK; first += blocks_per_chunk) {
        size_t last = blocks - first < blocks_per_chunk ? blocks : first + blocks_per_chunk;
        size_t begin = first * B;
        size_t finish = last * B < frame_count ? last * B : frame_count;
        size_t lo = begin > M ? begin - M : 0;
        size_t hi = frame_count - finish > M ? finish + M : frame_count;
        status = po_sosfiltfilt(sections, SPAN_SECTIONS, samples + lo * stride, stride, filtered,
                                hi - lo, &heap);
        if (status != PO_OK) break;
        for (size_t b = first; b < last; b++) {
            size_t a = b * B;
            size_t e = frame_count - a < B ? frame_count : a + B;
            double energy = 0;
            for (size_t i = a; i < e; i++) energy += filtered[i - lo] * filtered[i - lo];
            rms[b] = sqrt(energy / (double)(e - a));
            if (rms[b] > loudest) loudest = rms[b];
        }
        status = po33_rx_progress(progress, (double)last / (double)blocks, 0);
    }
    po_free(&heap, filtered);
    if (status == PO_OK && !(loudest > 0 && isfinite(loudest))) status = PO_ERR_NO_SIGNAL;
    if (status == PO_OK) {
        double threshold = SPAN_THRESHOLD * loudest;
        size_t first = blocks, last = 0;
        for (size_t b = 0; b < blocks; b++) {
            if (!(rms[b] > threshold)) continue;
            if (first == blocks) first = b;
            last = b;
        }
        uint64_t active_end = (last + 1) * B < frame_count ? (last + 1) * B : frame_count;
        if (first == blocks || !(first * B < active_end))
            status = PO_ERR_NO_SIGNAL;
        else {
            *start = first * B;
            *end = active_end;
        }
    }
    po_free(&heap, rms);
    return status;
}
