/*
** Demodulation of one channel: carrier, symbol timing, integrate-and-dump of every symbol,
** phase tracking and the differential dibit decisions.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>
#include <string.h>

/* The carrier search: a wide coarse look around the device's nominal carrier, then a narrow
   one around zero after mixing down. */
#define NOMINAL_CARRIER_HZ 7812.1
#define COARSE_HALF_WIDTH_HZ 60.0
#define FINE_HALF_WIDTH_HZ 30.0
#define CARRIER_SAMPLES ((size_t)1 << 20)

#define MIN_SYMBOLS 16.0
#define INTEGRATION_CHUNK ((size_t)16384)
#define PHASE_BLOCK ((size_t)256)
#define MIN_COHERENCE 0.02

/* The edge of symbol k; *hint follows the knot interval for callers that go in order. */
static double edge_at(const po33_rx_timing *timing, double k, size_t *hint) {
    double offset;
    if (timing->mode == 1)
        offset = timing->fixed_offset;
    else if (timing->knot_count == 1)
        offset = timing->knot_offsets[0];
    else
        offset = po_interp_hint(timing->knot_symbols, timing->knot_offsets, timing->knot_count,
                                k, hint);
    double edge = k * timing->samples_per_symbol + offset;
    double last = timing->span_length - 1.001;
    if (edge > last) edge = last;
    if (!(edge >= 0)) edge = 0;
    return edge;
}

double po33_rx_symbol_edge(const po33_rx_timing *timing, double k) {
    size_t hint = SIZE_MAX;
    return timing == NULL ? 0 : edge_at(timing, k, &hint);
}

void po33_rx_channel_free(po33_channel_result *result) {
    if (result == NULL) return;
    po_allocator allocator = result->allocator;
    po_free(&allocator, result->dibits);
    po_free(&allocator, result->timing.knot_symbols);
    po_free(&allocator, result->timing.knot_offsets);
    memset(result, 0, sizeof *result);
}

/* Coarse carrier f1 and residual f2 from the first (up to) 2^20 samples of the span. */
static int32_t estimate_carriers(rx_converter *conv, double *f1, double *f2) {
    size_t L = conv->span < CARRIER_SAMPLES ? conv->span : CARRIER_SAMPLES;
    po_complex *z = po_alloc(conv->allocator, L * sizeof(po_complex));
    if (z == NULL) return PO_ERR_NO_MEMORY;
    const double rate = conv->sample_rate;
    int32_t status = rx_analytic_range(conv, 0, L, z);
    if (status == PO_OK)
        status = po33_rx_estimate_carrier(z, L, NOMINAL_CARRIER_HZ, COARSE_HALF_WIDTH_HZ, rate,
                                          conv->allocator, f1);
    if (status == PO_OK) {
        for (size_t n = 0; n < L; n++) {
            double angle = -2 * RX_PI * *f1 * (double)n / rate;
            z[n] = rx_mul(z[n], rx_c(cos(angle), sin(angle)));
        }
        status = po33_rx_estimate_carrier(z, L, 0.0, FINE_HALF_WIDTH_HZ, rate, conv->allocator,
                                          f2);
    }
    po_free(conv->allocator, z);
    return status;
}

/* Symbol integration, a chunk of symbols at a time, in order. */
typedef struct rx_integration {
    const po33_rx_timing *timing;
    size_t symbols; /* N */
    size_t done;    /* symbols integrated so far */
    size_t hint;    /* the knot interval last used */
    po_complex *S;
} rx_integration;

/* S_k for the next chunk's symbols: the mixed signal integrated between consecutive edges. */
static int32_t integrate_chunk(rx_converter *conv, rx_mixer *mixer, rx_integration *in,
                               rx_window *window) {
    const po33_rx_timing *timing = in->timing;
    const size_t first = in->done, N = in->symbols;
    const size_t end = N - first < INTEGRATION_CHUNK ? N : first + INTEGRATION_CHUNK;
    double lo = edge_at(timing, (double)first, &in->hint);
    double hi = po33_rx_symbol_edge(timing, (double)end);
    int32_t status =
        rx_window_load(conv, mixer, (size_t)floor(lo), (size_t)floor(hi) + 2, 0, window);
    if (status != PO_OK) return status;
    po_complex previous = rx_window_sum(window, lo);
    for (size_t k = first; k < end; k++) {
        po_complex next = rx_window_sum(window, edge_at(timing, (double)(k + 1), &in->hint));
        in->S[k] = rx_sub(next, previous);
        previous = next;
    }
    in->done = end;
    return PO_OK;
}

/*
** Whether the knots the next chunk reads have settled: every edge up to the chunk's end lies
** before the last settled knot, so interpolation reads settled knots only.
*/
static int chunk_ready(const rx_integration *in, const rx_adaptive *search) {
    if (search->settled == search->blocks) return 1;
    if (search->settled == 0) return 0;
    size_t end = in->symbols - in->done < INTEGRATION_CHUNK ? in->symbols
                                                            : in->done + INTEGRATION_CHUNK;
    return in->timing->knot_symbols[search->settled - 1] > (double)end;
}

/*
** Adaptive timing and symbol integration together: integration follows the search a window
** behind, as soon as the knots it needs have settled, and so reads the samples whose mixing
** phasors the search has just kept. Progress moves from 0.1 to 0.95 with both.
*/
static int32_t search_and_integrate(rx_converter *conv, rx_mixer *mixer, rx_adaptive *search,
                                    rx_integration *in, rx_window *search_window,
                                    rx_window *symbol_window,
                                    po33_rx_progress_tracker *progress) {
    while (in->done < in->symbols) {
        int32_t status = chunk_ready(in, search)
                             ? integrate_chunk(conv, mixer, in, symbol_window)
                             : rx_adaptive_next(search, conv, mixer, search_window);
        if (status != PO_OK) return status;
        double work = (double)search->searched / (double)search->blocks +
                      (double)in->done / (double)in->symbols;
        status = po33_rx_progress(progress, 0.1 + 0.85 * work / 2, 0);
        if (status != PO_OK) return status;
    }
    return PO_OK;
}

/* Prefix-frozen timing, then the integration of every symbol with its one offset. */
static int32_t freeze_and_integrate(rx_converter *conv, rx_mixer *mixer, rx_integration *in,
                                    rx_window *window, po33_rx_progress_tracker *progress) {
    while (in->done < in->symbols) {
        int32_t status = integrate_chunk(conv, mixer, in, window);
        if (status != PO_OK) return status;
        status = po33_rx_progress(progress, 0.5 + 0.45 * (double)in->done / (double)in->symbols,
                                  0);
        if (status != PO_OK) return status;
    }
    return PO_OK;
}

/*
** Phase tracking, decisions and coherence. The carrier phase is followed block by block (the
** fourth power of 256 unit symbols), unwrapped and interpolated between block centres. The
** dibit of transition k is the quarter turn nearest to the phase step from symbol k - 1 to k.
*/
static int32_t decide(const po_allocator *allocator, const po_complex *S, size_t N,
                      int phase_corrected, uint8_t *dibits, double *coherence) {
    const size_t blocks = (N + PHASE_BLOCK - 1) / PHASE_BLOCK;
    double *centre = po_alloc(allocator, blocks * sizeof(double));
    double *angle = po_alloc(allocator, blocks * sizeof(double));
    if (centre == NULL || angle == NULL) {
        po_free(allocator, centre);
        po_free(allocator, angle);
        return PO_ERR_NO_MEMORY;
    }
    for (size_t j = 0; j < blocks; j++) {
        size_t a = j * PHASE_BLOCK;
        size_t e = N - a < PHASE_BLOCK ? N : a + PHASE_BLOCK;
        po_complex total = rx_c(0, 0);
        for (size_t k = a; k < e; k++) {
            po_complex u4 = rx_pow4(rx_unit(S[k]));
            total.re += u4.re;
            total.im += u4.im;
        }
        centre[j] = (double)(a + e) / 2;
        angle[j] = atan2(total.im, total.re);
    }
    po_unwrap(angle, blocks);

    po_complex quality = rx_c(0, 0);
    po_complex previous = rx_c(0, 0);
    size_t hint = SIZE_MAX;
    for (size_t k = 0; k < N; k++) {
        double tracked =
            blocks == 1 ? angle[0] : po_interp_hint(centre, angle, blocks, (double)k, &hint);
        double phase = 0.25 * tracked;
        po_complex r = rx_unit(rx_mul(S[k], rx_c(cos(-phase), sin(-phase))));
        po_complex r4 = rx_pow4(r);
        quality.re += r4.re;
        quality.im += r4.im;
        po_complex v = phase_corrected ? r : rx_unit(S[k]);
        if (k > 0) {
            /* arg(v_k conj(v_(k-1))) in quarter turns, rounded half to even, modulo 4. */
            double step_re = v.re * previous.re + v.im * previous.im;
            double step_im = v.im * previous.re - v.re * previous.im;
            double quarters = nearbyint(atan2(step_im, step_re) / (RX_PI / 2));
            dibits[k - 1] = (uint8_t)po_fmod_floor(quarters, 4);
        }
        previous = v;
    }
    *coherence = hypot(quality.re, quality.im) / (double)N;
    po_free(allocator, centre);
    po_free(allocator, angle);
    return PO_OK;
}

/* What one demodulation works with, owned by the caller. */
typedef struct rx_channel_work {
    rx_converter conv;
    rx_mixer mixer;
    rx_window search_window;
    rx_window symbol_window;
    rx_adaptive search;
    po_complex *S;
} rx_channel_work;

/* The symbols of the span: timing and integration by the strategy. */
static int32_t time_and_integrate(rx_channel_work *w, uint32_t strategy, size_t N,
                                  po33_rx_progress_tracker *progress,
                                  po33_channel_result *result) {
    rx_converter *conv = &w->conv;
    const double T = result->samples_per_symbol;
    int32_t status =
        strategy == PO33_TIMING_PREFIX_FROZEN
            ? rx_timing_prefix_frozen(conv, &w->mixer, T, N, &w->search_window, &result->timing)
            : rx_adaptive_init(&w->search, conv->allocator, T, N, &result->timing);
    if (status != PO_OK) return status;
    size_t bytes;
    if (po_mul_size(N, sizeof(po_complex), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    w->S = po_alloc(conv->allocator, bytes);
    result->dibits = po_alloc(conv->allocator, N - 1);
    if (w->S == NULL || result->dibits == NULL) return PO_ERR_NO_MEMORY;
    result->dibit_count = N - 1;
    rx_integration in = {&result->timing, N, 0, SIZE_MAX, w->S};
    if (strategy == PO33_TIMING_PREFIX_FROZEN)
        return freeze_and_integrate(conv, &w->mixer, &in, &w->symbol_window, progress);
    return search_and_integrate(conv, &w->mixer, &w->search, &in, &w->search_window,
                                &w->symbol_window, progress);
}

/* The demodulation proper. */
static int32_t demodulate(rx_channel_work *w, uint32_t strategy,
                          po33_rx_progress_tracker *progress, po33_channel_result *result) {
    rx_converter *conv = &w->conv;
    double f1, f2;
    int32_t status = estimate_carriers(conv, &f1, &f2);
    if (status != PO_OK) return status;
    result->coarse_carrier = f1;
    result->fine_carrier = f2;
    const double T = conv->sample_rate / (f1 + f2);
    if (!(T > 1) || !isfinite(T)) return PO_ERR_NO_SIGNAL;
    result->samples_per_symbol = T;
    const double symbols = floor(((double)conv->span - 2 * T) / T);
    if (!(symbols >= MIN_SYMBOLS)) return PO_ERR_NO_SIGNAL;
    const size_t N = (size_t)symbols;
    status = po33_rx_progress(progress, 0.1, 0);
    if (status != PO_OK) return status;

    po33_rx_timing *timing = &result->timing;
    timing->samples_per_symbol = T;
    timing->span_length = (double)conv->span;
    rx_mixer_init(&w->mixer, f1, f2, conv->sample_rate);
    status = time_and_integrate(w, strategy, N, progress, result);
    if (status == PO_OK)
        status = decide(conv->allocator, w->S, N, strategy != PO33_TIMING_PREFIX_FROZEN,
                        result->dibits, &result->coherence);
    if (status != PO_OK) return status;
    if (result->coherence < MIN_COHERENCE) return PO_ERR_NO_SIGNAL;
    return po33_rx_progress(progress, 1.0, 0);
}

int32_t po33_rx_demodulate_progress(const float *samples, size_t frame_count, size_t stride,
                                    double sample_rate, uint64_t start, uint64_t end,
                                    uint32_t strategy, const po_allocator *allocator,
                                    po33_rx_progress_tracker *progress,
                                    po33_channel_result *result) {
    if (result == NULL) return PO_ERR_INVALID;
    memset(result, 0, sizeof *result);
    if (samples == NULL || stride == 0 || !(start < end) || end > frame_count)
        return PO_ERR_INVALID;
    if (strategy != PO33_TIMING_ADAPTIVE && strategy != PO33_TIMING_PREFIX_FROZEN)
        return PO_ERR_RANGE;
    if (po_allocator_resolve(allocator, &result->allocator) != PO_OK) return PO_ERR_INVALID;
    const po_allocator *heap = &result->allocator;

    rx_channel_work w;
    memset(&w, 0, sizeof w);
    int32_t status = rx_converter_init(&w.conv, samples + start * stride, stride, end - start,
                                       sample_rate, heap);
    if (status == PO_OK) status = demodulate(&w, strategy, progress, result);
    po_free(heap, w.S);
    rx_adaptive_free(&w.search);
    rx_window_free(&w.search_window, heap);
    rx_window_free(&w.symbol_window, heap);
    rx_mixer_free(&w.mixer, heap);
    rx_converter_free(&w.conv);
    return status;
}
