/*
** Butterworth band-pass design and second-order-section filtering.
*/
#include "po/po_core.h"
#include "po/po_dsp.h"

#include <math.h>
#include <string.h>

static const double pi = 3.14159265358979323846;

/* ---- small complex arithmetic, spelled out so the operation order is visible ---- */

static po_complex c_make(double re, double im) {
    po_complex z = {re, im};
    return z;
}

static po_complex c_add(po_complex a, po_complex b) { return c_make(a.re + b.re, a.im + b.im); }

static po_complex c_sub(po_complex a, po_complex b) { return c_make(a.re - b.re, a.im - b.im); }

static po_complex c_mul(po_complex a, po_complex b) {
    return c_make(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
}

static po_complex c_div(po_complex a, po_complex b) {
    double d = b.re * b.re + b.im * b.im;
    return c_make((a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d);
}

/* Principal square root: non-negative real part, imaginary part with the sign of Im z. */
static po_complex c_sqrt(po_complex z) {
    double magnitude = hypot(z.re, z.im);
    double re = sqrt((magnitude + z.re) / 2);
    double im = sqrt((magnitude - z.re) / 2);
    return c_make(re, z.im < 0 ? -im : im);
}

int32_t po_butter_bandpass(uint32_t n, po_sos *sections, double low_hz, double high_hz,
                           double sample_rate) {
    if (n < 2 || n > PO_SOS_MAX_SECTIONS || sections == NULL) return PO_ERR_INVALID;
    /* Written as negated comparisons so that NaN arguments are refused too. */
    if (n % 2 != 0 || !(sample_rate > 0) || !(low_hz > 0) || !(low_hz < high_hz) ||
        !(high_hz < sample_rate / 2))
        return PO_ERR_RANGE;

    /* Pre-warp the band edges for a bilinear transform at design rate 2 (2 x rate = 4). */
    double nyq = sample_rate / 2;
    double w_low = 4 * tan(pi / 2 * low_hz / nyq);
    double w_high = 4 * tan(pi / 2 * high_hz / nyq);
    double bw = w_high - w_low;
    double w0_squared = w_low * w_high;

    /* Analog band-pass poles: every prototype pole p gives q + r and q - r; all "plus" poles
       first, then all "minus" poles. */
    po_complex analog[2 * PO_SOS_MAX_SECTIONS];
    for (uint32_t i = 0; i < n; i++) {
        double theta = (double)(2 * (int32_t)i - (int32_t)n + 1) * pi / (2 * (double)n);
        po_complex p = c_make(-cos(theta), -sin(theta));
        po_complex q = c_make(p.re * bw / 2, p.im * bw / 2);
        po_complex q_squared = c_mul(q, q);
        po_complex r = c_sqrt(c_make(q_squared.re - w0_squared, q_squared.im));
        analog[i] = c_add(q, r);
        analog[n + i] = c_sub(q, r);
    }

    /* Bilinear transform, accumulating the product of (4 - s) for the gain. */
    po_complex four = c_make(4, 0);
    po_complex digital[2 * PO_SOS_MAX_SECTIONS];
    po_complex denominator = c_make(1, 0);
    for (uint32_t i = 0; i < 2 * n; i++) {
        po_complex s = analog[i];
        digital[i] = c_div(c_add(four, s), c_sub(four, s));
        denominator = c_mul(denominator, c_sub(four, s));
    }
    /* The n analog zeros at s = 0 contribute 4^n; the prototype's gain is 1. */
    double k = c_div(c_make(pow(4, n), 0), denominator).re * pow(bw, n);

    /* One section per pole in the upper half plane, each with zeros at z = 1 and z = -1. */
    po_sos designed[PO_SOS_MAX_SECTIONS];
    uint32_t kept = 0;
    for (uint32_t i = 0; i < 2 * n; i++) {
        po_complex z = digital[i];
        if (!(z.im > 0)) continue;
        if (kept == n) return PO_ERR_RANGE;
        po_sos section = {1, 0, -1, -2 * z.re, z.re * z.re + z.im * z.im};
        designed[kept++] = section;
    }
    if (kept != n) return PO_ERR_RANGE;
    designed[0].b0 *= k;
    designed[0].b1 *= k;
    designed[0].b2 *= k;
    memcpy(sections, designed, n * sizeof *sections);
    return PO_OK;
}

/*
** The cascade over count samples taken every step elements (step -1 runs backwards from the
** pointer). Samples go through all sections one after another, so the sections' recurrences
** overlap in the processor and the data is touched once; each section's arithmetic is the
** transposed direct form II exactly as written.
*/
static void cascade(const po_sos *sections, uint32_t n, double *samples, ptrdiff_t step,
                    size_t count, const po_sos_state *initial, double scale) {
    double z0[PO_SOS_MAX_SECTIONS];
    double z1[PO_SOS_MAX_SECTIONS];
    for (uint32_t k = 0; k < n; k++) {
        z0[k] = initial != NULL ? initial[k].z0 * scale : 0.0;
        z1[k] = initial != NULL ? initial[k].z1 * scale : 0.0;
    }
    double *at = samples;
    for (size_t i = 0; i < count; i++, at += step) {
        double x = *at;
        for (uint32_t k = 0; k < n; k++) {
            const po_sos *s = &sections[k];
            double y = s->b0 * x + z0[k];
            z0[k] = s->b1 * x - s->a1 * y + z1[k];
            z1[k] = s->b2 * x - s->a2 * y;
            x = y;
        }
        *at = x;
    }
}

void po_sosfilt(const po_sos *sections, uint32_t n, double *samples, size_t count,
                const po_sos_state *initial, double first_sample_scale) {
    if (sections == NULL || samples == NULL || n > PO_SOS_MAX_SECTIONS) return;
    cascade(sections, n, samples, 1, count, initial, first_sample_scale);
}

/*
** Per-section state that makes the cascade's output constant for a unit step from the start:
** section k sees the DC gain of the sections before it (the running scale c).
*/
static void steady_state(const po_sos *sections, uint32_t n, po_sos_state *initial) {
    double c = 1;
    for (uint32_t k = 0; k < n; k++) {
        const po_sos *s = &sections[k];
        double m = s->b1 - s->b0 * s->a1;
        double o = s->b2 - s->b0 * s->a2;
        double denominator = 1 + s->a1 + s->a2;
        initial[k].z0 = c * (m + o) / denominator;
        initial[k].z1 = c * (o * (1 + s->a1) - s->a2 * m) / denominator;
        c *= (s->b0 + s->b1 + s->b2) / denominator;
    }
}

/* The zero-phase filter proper, on a work buffer of count + 2 pad samples. */
static void filtfilt(const po_sos *sections, uint32_t n, const float *input, size_t stride,
                     size_t count, double *buffer) {
    const size_t pad = PO_SOSFILTFILT_PAD(n);
    const size_t length = count + 2 * pad;
    /* The signal in the middle, non-finite samples read as silence. */
    double *x = buffer + pad;
    for (size_t i = 0; i < count; i++) {
        double v = (double)input[i * stride];
        x[i] = isfinite(v) ? v : 0.0;
    }
    /* Odd extension at both ends, so the edges start from a smooth continuation. */
    for (size_t k = 0; k < pad; k++) {
        buffer[k] = 2 * x[0] - x[pad - k];
        x[count + k] = 2 * x[count - 1] - x[count - 2 - k];
    }

    po_sos_state initial[PO_SOS_MAX_SECTIONS];
    steady_state(sections, n, initial);
    cascade(sections, n, buffer, 1, length, initial, buffer[0]);
    /* The backward pass runs from the last sample to the first, which is the same arithmetic
       as reversing the buffer, filtering it forward and reversing the result back. */
    cascade(sections, n, buffer + length - 1, -1, length, initial, buffer[length - 1]);
}

/* The checks both forms share; *length gets count + 2 pad. */
static int32_t check_filtfilt(const po_sos *sections, uint32_t n, const float *input,
                              size_t stride, size_t count, size_t *length) {
    if (sections == NULL || input == NULL || n < 1 || n > PO_SOS_MAX_SECTIONS || stride == 0)
        return PO_ERR_INVALID;
    size_t pad = PO_SOSFILTFILT_PAD(n);
    if (count <= pad) return PO_ERR_NO_SIGNAL;
    if (count > SIZE_MAX - 2 * pad) return PO_ERR_NO_MEMORY;
    *length = count + 2 * pad;
    return PO_OK;
}

int32_t po_sosfiltfilt(const po_sos *sections, uint32_t n, const float *input, size_t stride,
                       double *output, size_t count, const po_allocator *allocator) {
    if (output == NULL || allocator == NULL) return PO_ERR_INVALID;
    size_t length, bytes;
    int32_t status = check_filtfilt(sections, n, input, stride, count, &length);
    if (status != PO_OK) return status;
    po_allocator heap;
    if (po_allocator_resolve(allocator, &heap) != PO_OK) return PO_ERR_INVALID;
    if (po_mul_size(length, sizeof(double), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    double *buffer = po_alloc(&heap, bytes);
    if (buffer == NULL) return PO_ERR_NO_MEMORY;
    filtfilt(sections, n, input, stride, count, buffer);
    memcpy(output, buffer + PO_SOSFILTFILT_PAD(n), count * sizeof *output);
    po_free(&heap, buffer);
    return PO_OK;
}

int32_t po_sosfiltfilt_padded(const po_sos *sections, uint32_t n, const float *input,
                              size_t stride, size_t count, double *padded, size_t capacity) {
    if (padded == NULL) return PO_ERR_INVALID;
    size_t length;
    int32_t status = check_filtfilt(sections, n, input, stride, count, &length);
    if (status != PO_OK) return status;
    if (capacity < length) return PO_ERR_BUFFER_SMALL;
    filtfilt(sections, n, input, stride, count, padded);
    return PO_OK;
}
