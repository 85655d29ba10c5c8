/*
** Double-precision signal-processing primitives of the receivers: Butterworth band-pass design
** as second-order sections, the section cascade and its zero-phase forward-backward form, a
** radix-2 FFT, the FFT-based analytic signal, phase unwrapping, floor modulo and
** piecewise-linear interpolation.
**
** The choices that make results reproducible (padding, initial conditions, scaling, pole
** order) are fixed and documented per function. Temporary memory comes only from the given
** allocator and is released before returning, also on failure.
*/
#ifndef PO_DSP_H
#define PO_DSP_H

#include "po/po_alloc.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One second-order section: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
typedef struct po_sos {
    double b0, b1, b2, a1, a2;
} po_sos;

/* The state pair of one section (transposed direct form II). */
typedef struct po_sos_state {
    double z0, z1;
} po_sos_state;

typedef struct po_complex {
    double re, im;
} po_complex;

#define PO_SOS_MAX_SECTIONS 16u

/*
** Designs a Butterworth band-pass of order 2n as n sections, from low_hz to high_hz at
** sample_rate, by the bilinear transform of the analog prototype (pre-warped with a design
** rate of 2). Sections are ordered by the prototype's poles; the overall gain sits in the
** first section, whose numerator is (k, 0, -k); the others have (1, 0, -1).
**
** Returns PO_OK; PO_ERR_INVALID when n is outside 2..16 or sections is null; PO_ERR_RANGE when
** n is odd, sample_rate is not positive, low_hz <= 0, low_hz >= high_hz,
** high_hz >= sample_rate / 2 (or any of them is not a number), or the poles do not split into
** n conjugate pairs. sections receives n entries only on success.
*/
int32_t po_butter_bandpass(uint32_t n, po_sos *sections, double low_hz, double high_hz,
                           double sample_rate);

/*
** Filters count samples in place through n sections in order. Each section starts from its
** initial pair times first_sample_scale; initial may be null for a zero start.
*/
void po_sosfilt(const po_sos *sections, uint32_t n, double *samples, size_t count,
                const po_sos_state *initial, double first_sample_scale);

/*
** Zero-phase filtering: the input (floats read every stride elements; non-finite samples read
** as 0) is extended at both ends by an odd reflection of P = 6n + 3 samples, filtered forward
** and backward, each pass starting in the steady state of its first sample, and the middle
** count samples are written to output.
**
** Returns PO_OK; PO_ERR_INVALID for null pointers, n outside 1..16 or stride 0;
** PO_ERR_NO_SIGNAL when count <= 6n + 3; PO_ERR_NO_MEMORY when the (count + 2P)-sample work
** buffer cannot be had.
*/
int32_t po_sosfiltfilt(const po_sos *sections, uint32_t n, const float *input, size_t stride,
                       double *output, size_t count, const po_allocator *allocator);

/* The samples po_sosfiltfilt adds at each end for n sections: 6n + 3. */
#define PO_SOSFILTFILT_PAD(n) (3 * (2 * (size_t)(n) + 1))

/*
** po_sosfiltfilt without allocating, for callers that filter many stretches: the caller's
** work buffer padded (capacity samples, at least count + 2 PO_SOSFILTFILT_PAD(n)) is filled
** with the extended signal and filtered in place, and the result is the count samples from
** padded + PO_SOSFILTFILT_PAD(n), bit for bit what po_sosfiltfilt writes. Returns as
** po_sosfiltfilt, with PO_ERR_BUFFER_SMALL for a short buffer instead of a memory failure.
*/
int32_t po_sosfiltfilt_padded(const po_sos *sections, uint32_t n, const float *input,
                              size_t stride, size_t count, double *padded, size_t capacity);

/* Smallest power of two >= n; 1 for n < 2; 0 when that does not fit in 64 bits. */
uint64_t po_next_pow2(uint64_t n);

/*
** In-place iterative radix-2 FFT of N complex samples, unscaled in both directions
** (forward then inverse gives N times the input). Exponent sign -1 forward, +1 when inverse
** is non-zero. Returns PO_OK (N < 2 leaves data unchanged); PO_ERR_INVALID for null data or
** allocator; PO_ERR_RANGE when N is not a power of two; PO_ERR_NO_MEMORY when the twiddle
** table cannot be had.
*/
int32_t po_fft(po_complex *data, size_t N, int inverse, const po_allocator *allocator);

/* Directions a plan is made for (po_fft_plan_init); combine with |. */
#define PO_FFT_FORWARD 1u
#define PO_FFT_INVERSE 2u

/*
** The twiddle factors of po_fft for transforms of every power-of-two size up to size, made
** once for callers that transform many times: a planned transform gives bit for bit what
** po_fft gives, without computing twiddles or allocating. Release with po_fft_plan_free.
*/
typedef struct po_fft_plan {
    size_t size;
    po_complex *forward; /* size / 2 factors, or null when not planned for */
    po_complex *inverse;
    po_allocator allocator;
} po_fft_plan;

/*
** Makes a plan for transforms of up to N (a power of two, at least 2) elements in the given
** directions. Returns PO_OK; PO_ERR_INVALID for a null plan or allocator or no direction;
** PO_ERR_RANGE when N is not such a power of two; PO_ERR_NO_MEMORY. The plan is cleared first
** and holds nothing after a failure.
*/
int32_t po_fft_plan_init(po_fft_plan *plan, size_t N, unsigned directions,
                         const po_allocator *allocator);

/* Releases a plan's tables and clears it. Null is ignored. */
void po_fft_plan_free(po_fft_plan *plan);

/*
** po_fft of N elements with a plan: PO_OK (N < 2 leaves data unchanged); PO_ERR_INVALID for
** null pointers or a direction the plan was not made for; PO_ERR_RANGE when N is not a power
** of two or exceeds the plan's size.
*/
int32_t po_fft_planned(const po_fft_plan *plan, po_complex *data, size_t N, int inverse);

/*
** Analytic signal of n real samples: output[0..n) = x + j H{x}, computed on the zero-padded
** length N = po_next_pow2(n). output must hold N elements (it is the FFT's work space); only
** the first n are meaningful. Returns PO_OK; PO_ERR_INVALID for null pointers or n = 0;
** PO_ERR_BUFFER_SMALL when capacity < N; po_fft's failures.
*/
int32_t po_analytic(const double *input, size_t n, po_complex *output, size_t capacity,
                    const po_allocator *allocator);

/*
** po_analytic with a plan made for both directions and at least po_next_pow2(n) elements:
** the same results, without allocating. po_fft_planned's failures for an unsuitable plan.
*/
int32_t po_analytic_planned(const po_fft_plan *plan, const double *input, size_t n,
                            po_complex *output, size_t capacity);

/* x modulo m with the result in [0, m) (floor convention). */
double po_fmod_floor(double x, double m);

/*
** Unwraps phases in place: a step between neighbouring inputs of magnitude pi or more is
** replaced by its equivalent in [-pi, pi] (a step of exactly +pi or -pi is kept as it is) and
** the correction carries on to every later sample.
*/
void po_unwrap(double *phases, size_t count);

/*
** Linear interpolation of (xp, fp) at x, with xp ascending. Clamps to fp[0] at or below xp[0]
** and to fp[count-1] at or above xp[count-1]; 0 for count 0.
*/
double po_interp(const double *xp, const double *fp, size_t count, double x);

/*
** po_interp for callers that step through x in order: *hint remembers the interval last used
** and the search walks from it (a hint of SIZE_MAX or beyond the table starts by bisection).
** The result is bit for bit po_interp's. 0 for a null hint.
*/
double po_interp_hint(const double *xp, const double *fp, size_t count, double x,
                      size_t *hint);

#ifdef __cplusplus
}
#endif

#endif
