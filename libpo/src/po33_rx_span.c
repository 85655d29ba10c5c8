/*
** The active span of a recording: where the carrier is loud. The band-pass keeps the
** carrier's band and drops hum, hiss and clicks outside it, so a block counts as active by its
** carrier energy alone.
**
** Every chunk is filtered on its own, with its own margins, so the chunks may be measured in
** any order: with two threads a helper made for the call measures the second half of them.
** Each block's RMS is the same whoever measures it, and so is the loudest block.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>
#include <stdatomic.h>
#include <string.h>
#include <threads.h>

#define SPAN_SECTIONS 4u
#define SPAN_CHUNK_SAMPLES 262144u
/* A block is active above this fraction of the loudest block's RMS. */
#define SPAN_THRESHOLD 0.2

/* Chunks of blocks measured by one thread, into its own stretch of the shared RMS array. */
typedef struct span_part {
    const float *samples;
    size_t frame_count, stride;
    const po_sos *sections;
    size_t B, M, blocks_per_chunk, blocks;
    size_t first, last; /* blocks [first, last), whole chunks */
    double *rms;
    double *filtered; /* this part's own filter buffer */
    size_t capacity;
    atomic_size_t done; /* blocks measured so far */
    atomic_int *stop;   /* set when the decode ends early */
    int32_t status;
} span_part;

/* The RMS of every block of one chunk [first, last) of blocks. */
static int32_t measure_chunk(span_part *part, size_t first, size_t last) {
    const size_t B = part->B, M = part->M, frame_count = part->frame_count;
    size_t begin = first * B;
    size_t finish = last * B < frame_count ? last * B : frame_count;
    size_t lo = begin > M ? begin - M : 0;
    size_t hi = frame_count - finish > M ? finish + M : frame_count;
    int32_t status =
        po_sosfiltfilt_padded(part->sections, SPAN_SECTIONS, part->samples + lo * part->stride,
                              part->stride, hi - lo, part->filtered, part->capacity);
    if (status != PO_OK) return status;
    const double *filtered = part->filtered + PO_SOSFILTFILT_PAD(SPAN_SECTIONS);
    for (size_t b = first; b < last; b++) {
        size_t a = b * B;
        size_t e = frame_count - a < B ? frame_count : a + B;
        double energy = 0;
        for (size_t i = a; i < e; i++) energy += filtered[i - lo] * filtered[i - lo];
        part->rms[b] = sqrt(energy / (double)(e - a));
    }
    return PO_OK;
}

/*
** Measures a part chunk by chunk. The calling thread passes its progress tracker and the other
** part, whose blocks count towards the fraction reported; the helper passes null for both.
*/
static int32_t measure_part(span_part *part, po33_rx_progress_tracker *progress,
                            span_part *other) {
    for (size_t first = part->first; first < part->last; first += part->blocks_per_chunk) {
        if (atomic_load(part->stop)) return PO_OK;
        size_t last = part->last - first < part->blocks_per_chunk ? part->last
                                                                   : first + part->blocks_per_chunk;
        int32_t status = measure_chunk(part, first, last);
        if (status != PO_OK) return status;
        atomic_store(&part->done, last - part->first);
        if (progress != NULL) {
            size_t done = last - part->first + (other != NULL ? atomic_load(&other->done) : 0);
            status = po33_rx_progress(progress, (double)done / (double)part->blocks, 0);
            if (status != PO_OK) return status;
        }
    }
    return PO_OK;
}

static int run_part(void *argument) {
    span_part *part = argument;
    part->status = measure_part(part, NULL, NULL);
    /* A failed helper stops the calling thread's part too: the span has failed. */
    if (part->status != PO_OK) atomic_store(part->stop, 1);
    return 0;
}

/* The RMS of every block, on one thread or on two. */
static int32_t measure_blocks(span_part parts[2], int threads,
                              po33_rx_progress_tracker *progress) {
    thrd_t helper;
    int parallel = threads == 2 && parts[1].first < parts[1].last &&
                   thrd_create(&helper, run_part, &parts[1]) == thrd_success;
    if (!parallel) {
        /* One part over every chunk. */
        parts[0].last = parts[1].last;
        return measure_part(&parts[0], progress, NULL);
    }
    int32_t status = measure_part(&parts[0], progress, &parts[1]);
    if (status != PO_OK) atomic_store(parts[0].stop, 1);
    thrd_join(helper, NULL);
    if (status != PO_OK) return status;
    if (parts[1].status != PO_OK) return parts[1].status;
    return po33_rx_progress(progress, 1.0, 0);
}

int32_t rx_active_span(const float *samples, size_t frame_count, size_t stride,
                       double sample_rate, const po_allocator *allocator, int threads,
                       po33_rx_progress_tracker *progress, uint64_t *start, uint64_t *end) {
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
    const size_t capacity =
        blocks_per_chunk * B + 2 * M + 2 * PO_SOSFILTFILT_PAD(SPAN_SECTIONS);
    /* The helper takes the second half of the chunks. */
    const size_t chunks = (blocks + blocks_per_chunk - 1) / blocks_per_chunk;
    const size_t split = (chunks + 1) / 2 * blocks_per_chunk;

    atomic_int stop;
    atomic_init(&stop, 0);
    span_part parts[2];
    for (int p = 0; p < 2; p++) {
        span_part *part = &parts[p];
        memset(part, 0, sizeof *part);
        part->samples = samples;
        part->frame_count = frame_count;
        part->stride = stride;
        part->sections = sections;
        part->B = B;
        part->M = M;
        part->blocks_per_chunk = blocks_per_chunk;
        part->blocks = blocks;
        part->first = p == 0 ? 0 : (split < blocks ? split : blocks);
        part->last = p == 0 ? part->first + (split < blocks ? split : blocks) : blocks;
        part->capacity = capacity;
        atomic_init(&part->done, 0);
        part->stop = &stop;
    }
    double *rms = po_alloc(&heap, blocks * sizeof(double));
    parts[0].filtered = po_alloc(&heap, capacity * sizeof(double));
    parts[1].filtered = threads == 2 ? po_alloc(&heap, capacity * sizeof(double)) : NULL;
    if (rms == NULL || parts[0].filtered == NULL || (threads == 2 && parts[1].filtered == NULL))
        status = PO_ERR_NO_MEMORY;
    parts[0].rms = parts[1].rms = rms;
    if (status == PO_OK) status = measure_blocks(parts, threads, progress);
    po_free(&heap, parts[0].filtered);
    po_free(&heap, parts[1].filtered);

    double loudest = 0;
    if (status == PO_OK)
        for (size_t b = 0; b < blocks; b++)
            if (rms[b] > loudest) loudest = rms[b];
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

int32_t po33_rx_active_span_progress(const float *samples, size_t frame_count, size_t stride,
                                     double sample_rate, const po_allocator *allocator,
                                     po33_rx_progress_tracker *progress, uint64_t *start,
                                     uint64_t *end) {
    return rx_active_span(samples, frame_count, stride, sample_rate, allocator, 1, progress,
                          start, end);
}
