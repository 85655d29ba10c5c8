/*
** The phasors that mix a channel down to baseband, and the memory of the last two stretches
** mixed for the timing search. Symbol integration reads the same samples a window behind the
** search; taking the kept phasors saves it the sine and cosine of every sample, and since they
** are the very numbers the sine and cosine gave, the mixed signal is the same.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>
#include <string.h>

void rx_mixer_init(rx_mixer *mixer, double f1, double f2, double sample_rate) {
    memset(mixer, 0, sizeof *mixer);
    mixer->f1 = f1;
    mixer->f2 = f2;
    mixer->rate = sample_rate;
}

void rx_mixer_free(rx_mixer *mixer, const po_allocator *allocator) {
    for (unsigned k = 0; k < 2; k++) po_free(allocator, mixer->kept[k].phasors);
    memset(mixer, 0, sizeof *mixer);
}

void rx_mixer_compute(const rx_mixer *mixer, size_t n, po_complex pair[2]) {
    double position = (double)n;
    double a1 = -2 * RX_PI * mixer->f1 * position / mixer->rate;
    double a2 = -2 * RX_PI * mixer->f2 * position / mixer->rate;
    pair[0] = rx_c(cos(a1), sin(a1));
    pair[1] = rx_c(cos(a2), sin(a2));
}

const po_complex *rx_mixer_kept(const rx_mixer *mixer, size_t n) {
    for (unsigned k = 0; k < 2; k++) {
        const rx_phasors *p = &mixer->kept[k];
        if (n >= p->from && n - p->from < p->count) return p->phasors + 2 * (n - p->from);
    }
    return NULL;
}

po_complex *rx_mixer_keep(rx_mixer *mixer, size_t from, size_t count,
                          const po_allocator *allocator) {
    /* The older of the two kept stretches makes way. */
    rx_phasors *p = &mixer->kept[mixer->older];
    p->count = 0;
    if (count > p->capacity) {
        size_t bytes;
        if (po_mul_size(2 * count, sizeof(po_complex), &bytes) != PO_OK) return NULL;
        po_complex *phasors = po_alloc(allocator, bytes);
        if (phasors == NULL) return NULL;
        po_free(allocator, p->phasors);
        p->phasors = phasors;
        p->capacity = count;
    }
    p->from = from;
    p->count = count;
    mixer->older = 1 - mixer->older;
    return p->phasors;
}
