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

/* Mixing phasors kept for span samples [from, from + count), two per sample. */
typedef struct rx_phasors {
    size_t from, count;
    po_complex *phasors;
    size_t capacity; /* samples */
} rx_phasors;

/*
** The mix-down of one channel: exp(-j 2 pi f1 n / rate) and exp(-j 2 pi f2 n / rate) for span
** sample n, with the phasors of the last two stretches that asked to keep theirs.
*/
typedef struct rx_mixer {
    double f1, f2, rate;
    rx_phasors kept[2];
    unsigned older; /* which of kept makes way next */
} rx_mixer;

void rx_mixer_init(rx_mixer *mixer, double f1, double f2, double sample_rate);
void rx_mixer_free(rx_mixer *mixer, const po_allocator *allocator);

/* The two phasors of span sample n, from the sine and cosine. */
void rx_mixer_compute(const rx_mixer *mixer, size_t n, po_complex pair[2]);

/* The kept phasor pair of sample n, or null when no kept stretch holds it. */
const po_complex *rx_mixer_kept(const rx_mixer *mixer, size_t n);

/*
** Room to keep the phasors of [from, from + count) in place of the older kept stretch; the
** caller fills all 2 count of them. Null when memory fails.
*/
po_complex *rx_mixer_keep(rx_mixer *mixer, size_t from, size_t count,
                          const po_allocator *allocator);

/*
** Loads the window for span samples [from, min(to, span)), mixed down by f1 and then f2 with
** phases counted from the span start, so that windows join without a phase step. With keep,
** the window's phasors are kept in the mixer for later windows over the same samples; without,
** kept phasors are used where there are any. PO_ERR_NO_SIGNAL when the range is empty.
*/
int32_t rx_window_load(rx_converter *conv, rx_mixer *mixer, size_t from, size_t to, int keep,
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

/* Prefix-frozen timing: one offset for the whole span, from symbols 400..7999. */
int32_t rx_timing_prefix_frozen(rx_converter *conv, rx_mixer *mixer, double T, size_t symbols,
                                rx_window *window, po33_rx_timing *timing);

/*
** Adaptive timing, searched a window of eight 2048-symbol blocks at a time so that symbol
** integration can follow right behind it. A block's knot is settled (final in the timing
** record) once the blocks before it are searched and an informative block has been seen, as
** later blocks can no longer change it; all are settled after the last window.
*/
typedef struct rx_adaptive {
    const po_allocator *allocator;
    double T;
    size_t symbols;
    size_t blocks;            /* K */
    po33_rx_timing *timing;   /* knots: places from the start, offsets as they settle */
    double *chosen;           /* each block's best offset, before filling and unrolling */
    uint8_t *informative;
    size_t previous;          /* the last informative block so far; K for none yet */
    size_t first_informative; /* K for none yet */
    size_t filled_from;       /* the last informative block among the settled ones */
    size_t searched;          /* blocks searched */
    size_t settled;           /* knots final */
} rx_adaptive;

/* Sets up the search and the timing record's knots (from the allocator; PO_ERR_NO_MEMORY). */
int32_t rx_adaptive_init(rx_adaptive *search, const po_allocator *allocator, double T,
                         size_t symbols, po33_rx_timing *timing);

/* Searches the next window of blocks (its phasors kept in the mixer) and settles what it can. */
int32_t rx_adaptive_next(rx_adaptive *search, rx_converter *conv, rx_mixer *mixer,
                         rx_window *window);

/* Releases the search's own arrays; the knots stay with the timing record. */
void rx_adaptive_free(rx_adaptive *search);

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
