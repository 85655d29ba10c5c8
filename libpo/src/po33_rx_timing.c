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
static int32_t load_symbols(rx_converter *conv, rx_mixer *mixer, double T, size_t first,
                            size_t end, int keep, rx_window *window) {
    size_t from = (size_t)floor((double)first * T);
    size_t to = (size_t)ceil((double)end * T + T) + 2;
    return rx_window_load(conv, mixer, from, to, keep, window);
}

int32_t rx_timing_prefix_frozen(rx_converter *conv, rx_mixer *mixer, double T, size_t symbols,
                                rx_window *window, po33_rx_timing *timing) {
    if (symbols < PREFIX_END) return PO_ERR_NO_SIGNAL;
    int32_t status = load_symbols(conv, mixer, T, PREFIX_FIRST, PREFIX_END, 0, window);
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

int32_t rx_adaptive_init(rx_adaptive *search, const po_allocator *allocator, double T,
                         size_t symbols, po33_rx_timing *timing) {
    memset(search, 0, sizeof *search);
    const size_t K = symbols <= BLOCK_SYMBOLS ? 1 : (symbols + BLOCK_SYMBOLS - 1) / BLOCK_SYMBOLS;
    search->allocator = allocator;
    search->T = T;
    search->symbols = symbols;
    search->blocks = K;
    search->previous = K;
    search->first_informative = K;
    search->timing = timing;
    timing->mode = 0;
    timing->knot_symbols = po_alloc(allocator, K * sizeof(double));
    timing->knot_offsets = po_alloc(allocator, K * sizeof(double));
    timing->knot_count = K;
    search->chosen = po_alloc(allocator, K * sizeof(double));
    search->informative = po_alloc(allocator, K);
    if (timing->knot_symbols == NULL || timing->knot_offsets == NULL || search->chosen == NULL ||
        search->informative == NULL)
        return PO_ERR_NO_MEMORY;
    /* Every knot's place is known from the start, so interpolation between settled knots
       never looks at an unsettled one. */
    for (size_t b = 0; b < K; b++) {
        size_t a = b * BLOCK_SYMBOLS;
        size_t e = symbols - a < BLOCK_SYMBOLS ? symbols : a + BLOCK_SYMBOLS;
        timing->knot_symbols[b] = (double)(a + e) / 2;
    }
    return PO_OK;
}

void rx_adaptive_free(rx_adaptive *search) {
    po_free(search->allocator, search->chosen);
    po_free(search->allocator, search->informative);
    search->chosen = NULL;
    search->informative = NULL;
}

/*
** A block without timing information takes the offset of the nearest informative block before
** it (leading ones the first informative block's), so that neither interpolation nor the
** unrolling can be steered by an arbitrary choice. With no informative block at all, the
** chosen offsets stand.
*/
static double filled_offset(const rx_adaptive *search, size_t b) {
    const size_t first = search->first_informative;
    if (first == search->blocks) return search->chosen[b];
    return search->chosen[b <= first ? first : search->filled_from];
}

/* Settles every searched knot that can be. */
static void settle(rx_adaptive *search) {
    const size_t K = search->blocks;
    /* Until an informative block is seen, an earlier knot may still take a later offset. */
    if (search->first_informative == K && search->searched < K) return;
    double *final = search->timing->knot_offsets;
    const double T = search->T;
    for (size_t b = search->settled; b < search->searched; b++) {
        if (search->informative[b]) search->filled_from = b;
        double filled = filled_offset(search, b);
        /* Offsets live on a circle; unroll them so that interpolation between knots never
           sweeps across a whole symbol. */
        final[b] = b == 0 ? filled : final[b - 1] + circular_distance(filled, final[b - 1], T);
    }
    search->settled = search->searched;
}

int32_t rx_adaptive_next(rx_adaptive *search, rx_converter *conv, rx_mixer *mixer,
                         rx_window *window) {
    const size_t K = search->blocks, symbols = search->symbols;
    const double T = search->T;
    const size_t group = search->searched;
    if (group >= K) return PO_OK;
    size_t group_end = K - group < BLOCKS_PER_WINDOW ? K : group + BLOCKS_PER_WINDOW;
    size_t first = group * BLOCK_SYMBOLS;
    size_t end = group_end * BLOCK_SYMBOLS < symbols ? group_end * BLOCK_SYMBOLS : symbols;
    /* Symbol integration reads these samples next: the window keeps its phasors for it. */
    int32_t status = load_symbols(conv, mixer, T, first, end, 1, window);
    if (status != PO_OK) return status;
    double offsets[BLOCK_CANDIDATES], scores[BLOCK_CANDIDATES];
    for (unsigned j = 0; j < BLOCK_CANDIDATES; j++) offsets[j] = j * T / BLOCK_CANDIDATES;
    double *y = search->chosen;
    for (size_t b = group; b < group_end; b++) {
        size_t a = b * BLOCK_SYMBOLS;
        size_t e = symbols - a < BLOCK_SYMBOLS ? symbols : a + BLOCK_SYMBOLS;
        rx_block_scores(window, T, offsets, BLOCK_CANDIDATES, a, e, scores);
        double best_offset = 0, best_score = -INFINITY;
        double lowest = INFINITY, highest = -INFINITY;
        for (unsigned j = 0; j < BLOCK_CANDIDATES; j++) {
            double offset = offsets[j];
            double score = scores[j];
            if (score < lowest) lowest = score;
            if (score > highest) highest = score;
            if (search->previous < K)
                score -= CONTINUITY_WEIGHT *
                         fabs(circular_distance(offset, y[search->previous], T)) / T;
            if (score > best_score) {
                best_score = score;
                best_offset = offset;
            }
        }
        y[b] = best_offset;
        search->informative[b] = (e - a >= INFORMATIVE_SYMBOLS || K == 1) &&
                                 highest - lowest >= INFORMATIVE_CONTRAST;
        if (search->informative[b]) {
            search->previous = b;
            if (search->first_informative == K) search->first_informative = b;
        }
    }
    search->searched = group_end;
    settle(search);
    return PO_OK;
}
