/*
** Carrier estimation for a QPSK channel. Raising the unit samples to the fourth power removes
** the modulation and leaves a line at four times the carrier; its peak, found on a spectrum
** interpolated four times (four FFTs of shifted copies) and refined by a parabola, gives the
** carrier to a small fraction of a bin.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <math.h>

/* Longest stretch the estimate looks at: 2^20 samples, about 22 s at 48 kHz. */
#define CARRIER_LIMIT ((size_t)1 << 20)

int32_t po33_rx_estimate_carrier(const po_complex *samples, size_t length, double nominal_hz,
                                 double half_width_hz, double sample_rate,
                                 const po_allocator *allocator, double *carrier_hz) {
    if (samples == NULL || carrier_hz == NULL) return PO_ERR_INVALID;
    po_allocator heap;
    if (po_allocator_resolve(allocator, &heap) != PO_OK) return PO_ERR_INVALID;
    size_t L = length < CARRIER_LIMIT ? length : CARRIER_LIMIT;
    if (L < 32) return PO_ERR_NO_SIGNAL;
    uint64_t N64 = po_next_pow2(L);
    if (N64 == 0 || N64 > (UINT64_C(1) << 60)) return PO_ERR_RANGE;
    const size_t N = (size_t)N64;
    const double R = sample_rate;
    const double d = R / (4 * (double)N);

    /* The search band around four times the nominal, folded into -R/2 .. R/2. */
    const double f4 = po_fmod_floor(4 * nominal_hz + R / 2, R) - R / 2;
    const double W4 = 4 * half_width_hz;
    const double lo_bin = floor((f4 - W4) / d) - 1;
    const double hi_bin = ceil((f4 + W4) / d) + 1;
    const double limit = 2 * (double)N;
    if (!(lo_bin >= -limit) || !(hi_bin <= limit) || !(lo_bin < hi_bin)) return PO_ERR_RANGE;
    const int64_t l_lo = (int64_t)lo_bin;
    const int64_t l_hi = (int64_t)hi_bin;
    const size_t bins = (size_t)(l_hi - l_lo + 1);

    size_t bytes;
    if (po_mul_size(N, sizeof(po_complex), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    po_complex *w = po_alloc(&heap, bytes);
    double *magnitude = po_alloc(&heap, bins * sizeof(double));
    /* The four transforms share one set of twiddles. */
    po_fft_plan plan;
    int32_t status = w != NULL && magnitude != NULL
                         ? po_fft_plan_init(&plan, N, PO_FFT_FORWARD, &heap)
                         : PO_ERR_NO_MEMORY;
    if (status != PO_OK) {
        po_free(&heap, w);
        po_free(&heap, magnitude);
        return status;
    }

    /* Spectrum of the fourth power on a grid of R / 4N: the shift by j / 4N of a bin puts
       every fourth fine bin, from j on, on the FFT's own grid. */
    const int64_t fine = 4 * (int64_t)N;
    for (int j = 0; j < 4 && status == PO_OK; j++) {
        for (size_t k = 0; k < L; k++) {
            po_complex v = rx_pow4(rx_unit(samples[k]));
            if (j > 0) {
                double angle = -2 * RX_PI * (double)k * j / (double)fine;
                v = rx_mul(v, rx_c(cos(angle), sin(angle)));
            }
            w[k] = v;
        }
        for (size_t k = L; k < N; k++) w[k] = rx_c(0, 0);
        status = po_fft_planned(&plan, w, N, 0);
        for (int64_t l = l_lo; l <= l_hi && status == PO_OK; l++) {
            int64_t wrapped = l < 0 ? l + fine : l;
            if (wrapped % 4 != j) continue;
            po_complex bin = w[wrapped / 4];
            magnitude[l - l_lo] = hypot(bin.re, bin.im);
        }
    }
    po_free(&heap, w);
    po_fft_plan_free(&plan);
    if (status != PO_OK) {
        po_free(&heap, magnitude);
        return status;
    }

    /* The peak inside the band: non-negative bins first, then negative ones; only a strictly
       larger value replaces the best, so the first of equals wins. */
    int64_t best = 0;
    double best_magnitude = -1;
    for (int pass = 0; pass < 2; pass++) {
        for (int64_t l = l_lo + 1; l <= l_hi - 1; l++) {
            if ((pass == 0) != (l >= 0)) continue;
            if (!(fabs((double)l * d - f4) < W4)) continue;
            double m = magnitude[l - l_lo];
            if (m > best_magnitude) {
                best_magnitude = m;
                best = l;
            }
        }
    }
    if (best_magnitude < 0) {
        po_free(&heap, magnitude);
        return PO_ERR_RANGE;
    }

    double m_before = magnitude[best - 1 - l_lo];
    double m_peak = magnitude[best - l_lo];
    double m_after = magnitude[best + 1 - l_lo];
    po_free(&heap, magnitude);
    double denominator = m_before - 2 * m_peak + m_after;
    double delta = fabs(denominator) < 1e-12 ? 0 : 0.5 * (m_before - m_after) / denominator;
    double E = ((double)best + delta) * d;
    /* Undo the fold: the line is at 4 f modulo R; the J nearest the nominal picks the alias. */
    double J = nearbyint((4 * nominal_hz - E) / R);
    *carrier_hz = (J * R + E) / 4;
    return PO_OK;
}
