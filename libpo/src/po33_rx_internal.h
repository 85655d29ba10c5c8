/*
** Pieces shared by the receiver's files: the chunked analytic conversion of a span, the
** windows of running sums that symbol integration reads, the block score, and the timing
** search. Not part of the public interface.
*/
#ifndef PO33_RX_INTERNAL_H
#define PO33_RX_INTERNAL_H

#include "po33_rx_stages.h"
#include "po/po_dsp.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#define RX_PI 3.14159265358979323846

/*
** po33_rx_active_span_progress on one or two threads (threads 2 measures half of the chunks
** on a helper thread made for the call; the span found is the same).
*/
int32_t rx_active_span(const float *samples, size_t frame_count, size_t stride,
                       double sample_rate, const po_allocator *allocator, int threads,
                       po33_rx_progress_tracker *progress, uint64_t *start, uint64_t *end);

/* Sections of the channel band-pass (12th order, 1500..18000 Hz). */
#define RX_CHANNEL_SECTIONS 6u

/*
** Converts stretches of one channel's active span to the analytic signal, in chunks of 14 H
** samples each filtered with up to H samples of margin on each side (H = next power of two of
** 0.12 s), so memory stays bounded however long the span. Work buffers are made once.
*/
typedef struct rx_converter {
    const po_allocator *allocator;
    const float *samples; /* first sample of the span */
    size_t stride;
    size_t span; /* samples in the span */
    double sample_rate;
    po_sos sections[RX_CHANNEL_SECTIONS];
    size_t margin; /* H */
    double *filtered; /* 16 H with the filter's extension at both ends */
    size_t filtered_capacity;
    po_complex *work; /* 16 H */
    po_fft_plan plan; /* both directions, 16 H */
} rx_converter;

int32_t rx_converter_init(rx_converter *conv, const float *samples, size_t stride, size_t span,
                          double sample_rate, const po_allocator *allocator);
void rx_converter_free(rx_converter *conv);

/* The analytic signal of span samples [from, to) into out[0 .. to - from). */
int32_t rx_analytic_range(rx_converter *conv, size_t from, size_t to, po_complex *out);

/*
** Running sums of the mixed analytic signal over span samples [from, from + count):
** sums[0] = 0, sums[i + 1] = sums[i] + z[i]. Its buffer grows as needed and is kept.
*/
typedef struct rx_window {
    size_t from;
    size_t count;
    po_complex *sums;
    size_t capacity; /* elements of sums */
} rx_window;

/*
** Loads the window for span samples [from, min(to, span)), mixed down by f1 and then f2 with
** phases counted from the span start, so that windows join without a phase step.
** PO_ERR_NO_SIGNAL when the range is empty.
*/
int32_t rx_window_load(rx_converter *conv, double f1, double f2, size_t from, size_t to,
                       rx_window *window);
void rx_window_free(rx_window *window, const po_allocator *allocator);

/* Most candidate offsets scored in one sweep. */
#define RX_MAX_CANDIDATES 48u

/*
** The block score of each of count (at most RX_MAX_CANDIDATES) candidate offsets over symbols
** [a, b): |sum of u^4| / (b - a), u the unit symbols integrated from the offset.
*/
void rx_block_scores(const rx_window *window, double T, const double *offsets, unsigned count,
                     size_t a, size_t b, double *scores);

/*
** Symbol timing search, filling the timing record (knots from the allocator). symbols is the
** symbol count N; progress moves from 0.1 to 0.5 during adaptive timing.
*/
int32_t rx_timing_prefix_frozen(rx_converter *conv, double f1, double f2, double T,
                                size_t symbols, rx_window *window, po33_rx_timing *timing);
int32_t rx_timing_adaptive(rx_converter *conv, double f1, double f2, double T, size_t symbols,
                           rx_window *window, po33_rx_progress_tracker *progress,
                           po33_rx_timing *timing);

/* A kept candidate stream with what is needed to place its nibbles in the recording. */
struct po33_take {
    po_allocator allocator;
    uint8_t *coded;
    size_t length;
    uint64_t active_start;
    uint64_t frame_start; /* nibble index of the start packet */
    po33_rx_timing timing[2]; /* left, right; knots owned by the take */
};

/*
** Makes a take from a candidate stream, copying the bytes and both channels' timing.
** PO_ERR_NO_MEMORY when it cannot.
*/
int32_t rx_take_make(const po_allocator *allocator, const uint8_t *coded, size_t length,
                     uint64_t active_start, uint64_t frame_start,
                     const po33_rx_timing timing[2], po33_take **out);

/*
** Demodulates both channels of the span with one strategy, on one or two threads (the
** results are the same). Each result is cleared first and must be released by the caller.
** Returns the left channel's failure, else the right one's; a cancellation by the progress
** callback gives PO_ERR_CANCELLED.
*/
typedef struct rx_pair_job {
    const float *channel[2];
    size_t frame_count;
    size_t stride;
    double sample_rate;
    uint64_t start, end;
    const po_allocator *allocator;
    int threads; /* 1 or 2 */
} rx_pair_job;

int32_t rx_demodulate_pair(const rx_pair_job *job, uint32_t strategy, uint64_t attempt,
                           uint64_t attempts, po33_rx_progress_tracker *progress,
                           po33_channel_result results[2]);

/* The running sum at a fractional span position, interpolated inside a sample. Inline, as
   symbol integration and the timing search read it for every symbol. */
static inline po_complex rx_window_sum(const rx_window *window, double x) {
    double whole = floor(x);
    double index = whole - (double)window->from;
    double last = (double)(window->count - 1);
    /* Positions outside the window read its nearest sample; the callers size windows so that
       this only happens at the very ends of the span. */
    if (!(index >= 0)) index = 0;
    if (index > last) index = last;
    size_t i = (size_t)index;
    const po_complex *c = window->sums;
    double fraction = x - whole;
    po_complex sum = {c[i].re + fraction * (c[i + 1].re - c[i].re),
                      c[i].im + fraction * (c[i + 1].im - c[i].im)};
    return sum;
}

/* Complex helpers, written out so the operation order is visible. */
static inline po_complex rx_c(double re, double im) {
    po_complex z = {re, im};
    return z;
}
static inline po_complex rx_mul(po_complex a, po_complex b) {
    return rx_c(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
}
static inline po_complex rx_sub(po_complex a, po_complex b) {
    return rx_c(a.re - b.re, a.im - b.im);
}
/* z / (|z| + 1e-9): the unit phasor, safe at zero. */
static inline po_complex rx_unit(po_complex z) {
    double scale = sqrt(z.re * z.re + z.im * z.im) + 1e-9;
    return rx_c(z.re / scale, z.im / scale);
}
/* z^4 as (z^2)^2. */
static inline po_complex rx_pow4(po_complex z) {
    po_complex square = rx_mul(z, z);
    return rx_mul(square, square);
}

#endif
