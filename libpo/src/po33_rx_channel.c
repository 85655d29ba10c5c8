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

/* S_k for every symbol: the mixed signal integrated between consecutive symbol edges. */
static int32_t integrate_symbols(rx_converter *conv, double f1, double f2,
                                 const po33_rx_timing *timing, size_t N, rx_window *window,
                                 po_complex *S, po33_rx_progress_tracker *progress) {
    size_t hint = SIZE_MAX;
    for (size_t first = 0; first < N; first += INTEGRATION_CHUNK) {
        size_t end = N - first < INTEGRATION_CHUNK ? N : first + INTEGRATION_CHUNK;
        double lo = edge_at(timing, (double)first, &hint);
        double hi = po33_rx_symbol_edge(timing, (double)end);
        int32_t status =
            rx_window_load(conv, f1, f2, (size_t)floor(lo), (size_t)floor(hi) + 2, window);
        if (status != PO_OK) return status;
        po_complex previous = rx_window_sum(window, lo);
        for (size_t k = first; k < end; k++) {
            po_complex next = rx_window_sum(window, edge_at(timing, (double)(k + 1), &hint));
            S[k] = rx_sub(next, previous);
            previous = next;
        }
        status = po33_rx_progress(progress, 0.5 + 0.45 * (double)end / (double)N, 0);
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

/* The demodulation proper, on a converter and window owned by the caller. */
static int32_t demodulate(rx_converter *conv, uint32_t strategy, rx_window *window,
                          po33_rx_progress_tracker *progress, po33_channel_result *result) {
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
    if (strategy == PO33_TIMING_PREFIX_FROZEN)
        status = rx_timing_prefix_frozen(conv, f1, f2, T, N, window, timing);
    else
        status = rx_timing_adaptive(conv, f1, f2, T, N, window, progress, timing);
    if (status != PO_OK) return status;

    size_t bytes;
    if (po_mul_size(N, sizeof(po_complex), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    po_complex *S = po_alloc(conv->allocator, bytes);
    result->dibits = po_alloc(conv->allocator, N - 1);
    if (S == NULL || result->dibits == NULL) {
        po_free(conv->allocator, S);
        return PO_ERR_NO_MEMORY;
    }
    result->dibit_count = N - 1;
    status = integrate_symbols(conv, f1, f2, timing, N, window, S, progress);
    if (status == PO_OK)
        status = decide(conv->allocator, S, N, strategy != PO33_TIMING_PREFIX_FROZEN,
                        result->dibits, &result->coherence);
    po_free(conv->allocator, S);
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

    rx_converter conv;
    int32_t status =
        rx_converter_init(&conv, samples + start * stride, stride, end - start, sample_rate, heap);
    if (status != PO_OK) return status;
    rx_window window = {0};
    status = demodulate(&conv, strategy, &window, progress, result);
    rx_window_free(&window, heap);
    rx_converter_free(&conv);
    return status;
}
