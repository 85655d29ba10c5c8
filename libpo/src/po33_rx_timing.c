/*
** Symbol timing: where, within a symbol period, integration should start. A candidate offset
** is scored by how well the fourth power of the integrated symbols lines up (QPSK symbols
** integrated across a boundary smear into other phases and lower the score).
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>
#include <string.h>

/* Prefix-frozen timing: one offset from symbols 400..7999, tried at T / 48 steps. */
#define PREFIX_FIRST 400u
#define PREFIX_END 8000u
#define PREFIX_CANDIDATES 48u

/* Adaptive timing: one offset per block of 2048 symbols, tried at T / 24 steps, blocks
   loaded eight at a time. */
#define BLOCK_SYMBOLS 2048u
#define BLOCK_CANDIDATES 24u
#define BLOCKS_PER_WINDOW 8u
/* Weight of the pull towards the previous block's offset, per symbol of distance. */
#define CONTINUITY_WEIGHT 0.02
/*
** A block tells nothing about timing when it is too short for its score to mean anything (the
** last block may hold only a few symbols) or when its score hardly changes with the offset
** (plain carrier, such as the lead-in, scores the same at every offset). Such a block takes
** its offset from the nearest informative block instead, and does not pull on the next one.
*/
#define INFORMATIVE_SYMBOLS 64u
#define INFORMATIVE_CONTRAST 0.05

/* Loads the window covering symbols [first, end) at every offset in [0, T). */
static int32_t load_symbols(rx_converter *conv, double f1, double f2, double T, size_t first,
                            size_t end, rx_window *window) {
    size_t from = (size_t)floor((double)first * T);
    size_t to = (size_t)ceil((double)end * T + T) + 2;
    return rx_window_load(conv, f1, f2, from, to, window);
}

int32_t rx_timing_prefix_frozen(rx_converter *conv, double f1, double f2, double T,
                                size_t symbols, rx_window *window, po33_rx_timing *timing) {
    if (symbols < PREFIX_END) return PO_ERR_NO_SIGNAL;
    int32_t status = load_symbols(conv, f1, f2, T, PREFIX_FIRST, PREFIX_END, window);
    if (status != PO_OK) return status;
    double offsets[PREFIX_CANDIDATES], scores[PREFIX_CANDIDATES];
    for (unsigned k = 0; k < PREFIX_CANDIDATES; k++) offsets[k] = k * T / PREFIX_CANDIDATES;
    rx_block_scores(window, T, offsets, PREFIX_CANDIDATES, PREFIX_FIRST, PREFIX_END, scores);
    double best_offset = 0, best_score = -1;
    for (unsigned k = 0; k < PREFIX_CANDIDATES; k++) {
        if (scores[k] > best_score) {
            best_score = scores[k];
            best_offset = offsets[k];
        }
    }
    timing->mode = 1;
    timing->fixed_offset = best_offset;
    return PO_OK;
}

/* The signed distance of a from b on the circle of one symbol, in -T/2 .. T/2. */
static double circular_distance(double a, double b, double T) {
    return po_fmod_floor(a - b + T / 2, T) - T / 2;
}

/*
** Blocks without timing information take the offset of the nearest informative block before
** them (leading ones the first informative block's), so that neither interpolation nor the
** unrolling below can be steered by an arbitrary choice.
*/
static void fill_uninformative(double *y, const uint8_t *informative, size_t K) {
    size_t first = 0;
    while (first < K && !informative[first]) first++;
    if (first == K) return;
    for (size_t b = 0; b < first; b++) y[b] = y[first];
    size_t last = first;
    for (size_t b = first + 1; b < K; b++) {
        if (informative[b])
            last = b;
        else
            y[b] = y[last];
    }
}

int32_t rx_timing_adaptive(rx_converter *conv, double f1, double f2, double T, size_t symbols,
                           rx_window *window, po33_rx_progress_tracker *progress,
                           po33_rx_timing *timing) {
    const size_t K = symbols <= BLOCK_SYMBOLS ? 1 : (symbols + BLOCK_SYMBOLS - 1) / BLOCK_SYMBOLS;
    double *x = po_alloc(conv->allocator, K * sizeof(double));
    double *y = po_alloc(conv->allocator, K * sizeof(double));
    uint8_t *informative = po_alloc(conv->allocator, K);
    timing->mode = 0;
    timing->knot_symbols = x;
    timing->knot_offsets = y;
    timing->knot_count = K;
    if (x == NULL || y == NULL || informative == NULL) {
        po_free(conv->allocator, informative);
        return PO_ERR_NO_MEMORY;
    }

    double offsets[BLOCK_CANDIDATES], scores[BLOCK_CANDIDATES];
    for (unsigned j = 0; j < BLOCK_CANDIDATES; j++) offsets[j] = j * T / BLOCK_CANDIDATES;
    int32_t status = PO_OK;
    size_t previous = K; /* the last informative block so far; K for none yet */
    for (size_t group = 0; group < K && status == PO_OK; group += BLOCKS_PER_WINDOW) {
        size_t group_end = K - group < BLOCKS_PER_WINDOW ? K : group + BLOCKS_PER_WINDOW;
        size_t first = group * BLOCK_SYMBOLS;
        size_t end = group_end * BLOCK_SYMBOLS < symbols ? group_end * BLOCK_SYMBOLS : symbols;
        status = load_symbols(conv, f1, f2, T, first, end, window);
        if (status != PO_OK) break;
        for (size_t b = group; b < group_end; b++) {
            size_t a = b * BLOCK_SYMBOLS;
            size_t e = symbols - a < BLOCK_SYMBOLS ? symbols : a + BLOCK_SYMBOLS;
            x[b] = (double)(a + e) / 2;
            rx_block_scores(window, T, offsets, BLOCK_CANDIDATES, a, e, scores);
            double best_offset = 0, best_score = -INFINITY;
            double lowest = INFINITY, highest = -INFINITY;
            for (unsigned j = 0; j < BLOCK_CANDIDATES; j++) {
                double offset = offsets[j];
                double score = scores[j];
                if (score < lowest) lowest = score;
                if (score > highest) highest = score;
                if (previous < K)
                    score -= CONTINUITY_WEIGHT * fabs(circular_distance(offset, y[previous], T)) / T;
                if (score > best_score) {
                    best_score = score;
                    best_offset = offset;
                }
            }
            y[b] = best_offset;
            informative[b] = (e - a >= INFORMATIVE_SYMBOLS || K == 1) &&
                             highest - lowest >= INFORMATIVE_CONTRAST;
            if (informative[b]) previous = b;
        }
        status = po33_rx_progress(progress, 0.1 + 0.4 * (double)group_end / (double)K, 0);
    }
    if (status == PO_OK) {
        fill_uninformative(y, informative, K);
        /* Offsets live on a circle; unroll them so that interpolation between knots never
           sweeps across a whole symbol. */
        for (size_t b = 1; b < K; b++) y[b] = y[b - 1] + circular_distance(y[b], y[b - 1], T);
    }
    po_free(conv->allocator, informative);
    return status;
}
