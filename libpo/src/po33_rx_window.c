/*
** The analytic signal of a channel's active span, produced in bounded chunks, and the windows
** of running sums from which symbols are integrated.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>
#include <string.h>

/* Chunk and margin of the analytic conversion, in multiples of H. */
#define CHUNK_MARGINS 14u
/* A chunk of 14 margins plus one margin on each side fills the buffer exactly. As the margin is a
   power of two, so is 16 times it, which the FFT plan requires. */
#define BUFFER_MARGINS 16u

/* The samples and the allocator are borrowed and must outlive the converter. The stride counts
   floats between successive samples of the channel. */
int32_t rx_converter_init(rx_converter *conv, const float *samples, size_t stride, size_t span,
                          double sample_rate, const po_allocator *allocator) {
    memset(conv, 0, sizeof *conv);
    conv->allocator = allocator;
    conv->samples = samples;
    conv->stride = stride;
    conv->span = span;
    conv->sample_rate = sample_rate;
    int32_t status =
        po_butter_bandpass(RX_CHANNEL_SECTIONS, conv->sections, 1500.0, 18000.0, sample_rate);
    if (status != PO_OK) return status;
    /* The margin covers the filter's settling at the chunk edges many times over. */
    conv->margin = (size_t)po_next_pow2((uint64_t)floor(0.12 * sample_rate));
    /* Every chunk is filtered and transformed in the same buffers, with the same twiddles. */
    size_t length = BUFFER_MARGINS * conv->margin;
    size_t bytes;
    if (po_mul_size(length, sizeof(po_complex), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    /* The padded filter needs room before and after the data, so the filtered signal begins one
       pad into this buffer. */
    conv->filtered_capacity = length + 2 * PO_SOSFILTFILT_PAD(RX_CHANNEL_SECTIONS);
    conv->filtered = po_alloc(allocator, conv->filtered_capacity * sizeof(double));
    conv->work = po_alloc(allocator, bytes);
    /* Either buffer may be null here, and the plan is still all zeros from the memset, so the
       common release copes with every partial state. */
    if (conv->filtered == NULL || conv->work == NULL) {
        rx_converter_free(conv);
        return PO_ERR_NO_MEMORY;
    }
    status = po_fft_plan_init(&conv->plan, length, PO_FFT_FORWARD | PO_FFT_INVERSE, allocator);
    if (status != PO_OK) rx_converter_free(conv);
    return status;
}

void rx_converter_free(rx_converter *conv) {
    po_free(conv->allocator, conv->filtered);
    po_free(conv->allocator, conv->work);
    po_fft_plan_free(&conv->plan);
    conv->filtered = NULL;
    conv->work = NULL;
}

/* Writes to - from analytic samples, chunk by chunk. The range must lie within the span, because
   the margin arithmetic subtracts end from it. At 48000 Hz, H is 5760 rounded up to 8192 and a
   chunk is 114688 samples, so 0..200000 takes two chunks, the second reading from 106496. */
int32_t rx_analytic_range(rx_converter *conv, size_t from, size_t to, po_complex *out) {
    const size_t H = conv->margin;
    const size_t chunk = CHUNK_MARGINS * H;
    for (size_t begin = from; begin < to; begin += chunk) {
        size_t end = to - begin < chunk ? to : begin + chunk;
        /* Margins reach outside the chunk but never outside the span. */
        size_t lo = begin > H ? begin - H : 0;
        /* Comparing the remaining length with H, instead of end + H with the span, keeps the sum
           from overflowing. */
        size_t hi = conv->span - end > H ? end + H : conv->span;
        size_t count = hi - lo;
        int32_t status = po_sosfiltfilt_padded(conv->sections, RX_CHANNEL_SECTIONS,
                                               conv->samples + lo * conv->stride, conv->stride,
                                               count, conv->filtered, conv->filtered_capacity);
        if (status != PO_OK) return status;
        status = po_analytic_planned(&conv->plan,
                                     conv->filtered + PO_SOSFILTFILT_PAD(RX_CHANNEL_SECTIONS),
                                     count, conv->work, BUFFER_MARGINS * H);
        if (status != PO_OK) return status;
        /* Only the chunk itself is kept. The margins absorb the edge effects of the filter and of
           the transform, which would otherwise show as seams between chunks. */
        memcpy(out + (begin - from), conv->work + (begin - lo), (end - begin) * sizeof *out);
    }
    return PO_OK;
}

/* Leaves running sums in the window: sums[i] is the total of the first i mixed samples, so any
   stretch integrates as one subtraction. Mixed samples 1, 2, 3 give 0, 1, 3, 6, and the last two
   add up to 6 - 1 = 5. */
int32_t rx_window_load(rx_converter *conv, rx_mixer *mixer, size_t from, size_t to, int keep,
                       rx_window *window) {
    /* Symbol timing asks for up to a symbol past its last edge, which can run beyond the span. */
    if (to > conv->span) to = conv->span;
    if (from >= to) return PO_ERR_NO_SIGNAL;
    size_t count = to - from;
    /* The buffer only grows, and the old one goes after the new one exists, so running out of
       memory leaves the window as it was. Nothing is copied over, since the load rewrites all of
       it. */
    if (count + 1 > window->capacity) {
        size_t bytes;
        if (po_mul_size(count + 1, sizeof(po_complex), &bytes) != PO_OK)
            return PO_ERR_NO_MEMORY;
        po_complex *sums = po_alloc(conv->allocator, bytes);
        if (sums == NULL) return PO_ERR_NO_MEMORY;
        po_free(conv->allocator, window->sums);
        window->sums = sums;
        window->capacity = count + 1;
    }
    /* The analytic samples go to sums[1..] and are mixed and summed in place. */
    int32_t status = rx_analytic_range(conv, from, to, window->sums + 1);
    if (status != PO_OK) return status;
    po_complex *kept = keep ? rx_mixer_keep(mixer, from, count, conv->allocator) : NULL;
    if (keep && kept == NULL) return PO_ERR_NO_MEMORY;
    window->sums[0] = rx_c(0, 0);
    for (size_t i = 0; i < count; i++) {
        po_complex computed[2];
        /* A keeping pass computes every pair afresh and stores it. Other passes take a stored pair
           where the mixer has one and compute the rest. */
        const po_complex *pair = keep ? NULL : rx_mixer_kept(mixer, from + i);
        if (pair == NULL) {
            rx_mixer_compute(mixer, from + i, computed);
            pair = computed;
        }
        if (keep) {
            kept[2 * i] = pair[0];
            kept[2 * i + 1] = pair[1];
        }
        /* Slot i + 1 still holds raw sample i while slot i already holds a finished sum, so the
           loop has to run upwards. */
        po_complex z = rx_mul(window->sums[i + 1], pair[0]);
        z = rx_mul(z, pair[1]);
        window->sums[i + 1] = rx_c(window->sums[i].re + z.re, window->sums[i].im + z.im);
    }
    window->from = from;
    window->count = count;
    return PO_OK;
}

/* The window does not record its allocator: pass the one the converter used. Clearing the capacity
   makes the next load allocate again. */
void rx_window_free(rx_window *window, const po_allocator *allocator) {
    po_free(allocator, window->sums);
    memset(window, 0, sizeof *window);
}
