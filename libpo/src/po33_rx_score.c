/*
** The block score of timing candidates. Every candidate offset of a block is scored over the
** same symbols, so they are scored side by side: one sweep over the symbols, the candidates
** advancing together. Each candidate still sees exactly its own operations in its own order
** (its running sums, its differences, its accumulation), so its score is bit for bit the one
** it would get alone; only the candidates' independent arithmetic runs in parallel lanes.
*/
#include "po33_rx_internal.h"

#include <math.h>

void rx_block_scores(const rx_window *window, double T, const double *offsets, unsigned count,
                     size_t a, size_t b, double *scores) {
    double previous_re[RX_MAX_CANDIDATES], previous_im[RX_MAX_CANDIDATES];
    double next_re[RX_MAX_CANDIDATES], next_im[RX_MAX_CANDIDATES];
    double total_re[RX_MAX_CANDIDATES], total_im[RX_MAX_CANDIDATES];
    if (count > RX_MAX_CANDIDATES) count = RX_MAX_CANDIDATES;
    for (unsigned j = 0; j < count; j++) {
        po_complex first = rx_window_sum(window, (double)a * T + offsets[j]);
        previous_re[j] = first.re;
        previous_im[j] = first.im;
        total_re[j] = total_im[j] = 0;
    }
    for (size_t i = a; i < b; i++) {
        /* The symbol's end at every offset: reads of the running sums. */
        const double edge = (double)(i + 1) * T;
        for (unsigned j = 0; j < count; j++) {
            po_complex next = rx_window_sum(window, edge + offsets[j]);
            next_re[j] = next.re;
            next_im[j] = next.im;
        }
        /* The symbol as a unit phasor, raised to the fourth power and summed: the same
           arithmetic for every candidate, written lane by lane so it vectorises. */
        for (unsigned j = 0; j < count; j++) {
            double d_re = next_re[j] - previous_re[j];
            double d_im = next_im[j] - previous_im[j];
            double scale = sqrt(d_re * d_re + d_im * d_im) + 1e-9;
            double u_re = d_re / scale, u_im = d_im / scale;
            double s_re = u_re * u_re - u_im * u_im, s_im = u_re * u_im + u_im * u_re;
            total_re[j] += s_re * s_re - s_im * s_im;
            total_im[j] += s_re * s_im + s_im * s_re;
            previous_re[j] = next_re[j];
            previous_im[j] = next_im[j];
        }
    }
    for (unsigned j = 0; j < count; j++)
        scores[j] = hypot(total_re[j], total_im[j]) / (double)(b - a);
}
