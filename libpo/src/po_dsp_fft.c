/*
** Radix-2 decimation-in-time FFT and the analytic signal built on it.
**
** The arithmetic is the textbook one: bit-reversal permutation, then butterflies of size 2, 4,
** ..., N, each t = w * b; b' = a - t; a' = a + t with w = twiddle[j * N / size]. Only the
** order in which independent butterflies run differs from the plain triple loop, for the sake
** of the cache: the small sizes are done block by block, and two neighbouring sizes are done in
** one sweep over the data. Every butterfly sees exactly the operands it would see in the plain
** loop, so the results are bit for bit the same.
*/
#include "po/po_core.h"
#include "po/po_dsp.h"

#include <math.h>
#include <string.h>

static const double pi = 3.14159265358979323846;

/* Elements per block for the small butterfly sizes: 64 KiB, comfortably inside L2. */
#define FFT_BLOCK ((size_t)4096)

uint64_t po_next_pow2(uint64_t n) {
    if (n < 2) return 1;
    if (n > (UINT64_C(1) << 63)) return 0;
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

/* a' = a + w b, b' = a - w b, with the complex product written out in its usual order. */
static void butterfly(po_complex *a, po_complex *b, po_complex w) {
    double t_re = w.re * b->re - w.im * b->im;
    double t_im = w.re * b->im + w.im * b->re;
    b->re = a->re - t_re;
    b->im = a->im - t_im;
    a->re = a->re + t_re;
    a->im = a->im + t_im;
}

/* Bits of the index split off at each end for the blocked bit reversal: 16 x 16 elements. */
#define REVERSE_EDGE_BITS 4u

static size_t reverse_bits(size_t value, unsigned bits) {
    size_t reversed = 0;
    for (unsigned b = 0; b < bits; b++, value >>= 1) reversed = (reversed << 1) | (value & 1u);
    return reversed;
}

/*
** Reorders x into bit-reversed index order, swapping each pair once. An index is read as
** high | middle | low with 4-bit ends; its partner is rev(low) | rev(middle) | rev(high). For
** one middle value, the 16 x 16 combinations of the ends touch 16 short runs of neighbouring
** elements on each side, so the swaps stay within a few kilobytes instead of striding over the
** whole array for every element.
*/
static void bit_reverse(po_complex *x, size_t N) {
    unsigned bits = 0;
    while (((size_t)1 << bits) < N) bits++;
    const unsigned edge = REVERSE_EDGE_BITS;
    if (bits < 2 * edge) {
        for (size_t i = 0; i < N; i++) {
            size_t j = reverse_bits(i, bits);
            if (i < j) {
                po_complex swap = x[i];
                x[i] = x[j];
                x[j] = swap;
            }
        }
        return;
    }
    const unsigned middle_bits = bits - 2 * edge;
    const size_t ends = (size_t)1 << edge;
    size_t reversed_end[1u << REVERSE_EDGE_BITS];
    for (size_t e = 0; e < ends; e++) reversed_end[e] = reverse_bits(e, edge);
    for (size_t middle = 0; middle < ((size_t)1 << middle_bits); middle++) {
        size_t reversed_middle = reverse_bits(middle, middle_bits) << edge;
        for (size_t high = 0; high < ends; high++) {
            size_t i_base = (high << (bits - edge)) | (middle << edge);
            size_t j_base = reversed_middle | reversed_end[high];
            for (size_t low = 0; low < ends; low++) {
                size_t i = i_base | low;
                size_t j = (reversed_end[low] << (bits - edge)) | j_base;
                if (i < j) {
                    po_complex swap = x[i];
                    x[i] = x[j];
                    x[j] = swap;
                }
            }
        }
    }
}

/*
** The butterflies below read the twiddle of index k at transform size N from a table made for a
** size table_n >= N (both powers of two), at index k * (table_n / N). That entry is the same
** number: its angle 2 pi (k table_n / N) / table_n is formed from operands scaled by the same
** power of two, so it rounds exactly as 2 pi k / N does.
*/

/* All butterflies of one size over len elements (a multiple of size). */
static void stage(po_complex *x, size_t len, size_t size, const po_complex *twiddle,
                  size_t table_n) {
    size_t half = size / 2;
    size_t stride = table_n / size;
    for (size_t start = 0; start < len; start += size) {
        po_complex *lo = x + start;
        po_complex *hi = lo + half;
        for (size_t j = 0; j < half; j++) butterfly(&lo[j], &hi[j], twiddle[j * stride]);
    }
}

/*
** The butterflies of size and 2 size in one sweep: each group of four elements
** (j, j + h, j + size, j + size + h) with h = size / 2 goes through both sizes while in
** registers. len is a multiple of 2 size.
*/
static void stage_pair(po_complex *x, size_t len, size_t size, const po_complex *twiddle,
                       size_t table_n) {
    size_t h = size / 2;
    size_t stride = table_n / size;
    size_t stride2 = stride / 2;
    for (size_t start = 0; start < len; start += 2 * size) {
        po_complex *x0 = x + start;
        po_complex *x1 = x0 + h;
        po_complex *x2 = x0 + size;
        po_complex *x3 = x2 + h;
        for (size_t j = 0; j < h; j++) {
            po_complex a0 = x0[j], a1 = x1[j], a2 = x2[j], a3 = x3[j];
            po_complex w = twiddle[j * stride];
            butterfly(&a0, &a1, w);
            butterfly(&a2, &a3, w);
            butterfly(&a0, &a2, twiddle[j * stride2]);
            butterfly(&a1, &a3, twiddle[(j + h) * stride2]);
            x0[j] = a0;
            x1[j] = a1;
            x2[j] = a2;
            x3[j] = a3;
        }
    }
}

/* Sizes from first to last (powers of two) over len elements, two sizes per sweep. */
static void stages(po_complex *x, size_t len, size_t first, size_t last,
                   const po_complex *twiddle, size_t table_n) {
    size_t size = first;
    for (; 2 * size <= last; size *= 4) stage_pair(x, len, size, twiddle, table_n);
    if (size <= last) stage(x, len, size, twiddle, table_n);
}

/* Each twiddle of size N straight from the library sine and cosine. */
static void fill_twiddles(po_complex *twiddle, size_t N, int inverse) {
    double sign = inverse ? 1.0 : -1.0;
    for (size_t k = 0; k < N / 2; k++) {
        double angle = 2 * pi * (double)k / (double)N;
        twiddle[k].re = cos(angle);
        twiddle[k].im = sign * sin(angle);
    }
}

/* The transform of N >= 2 elements with the twiddles of a table for size table_n >= N. */
static void transform(po_complex *data, size_t N, const po_complex *twiddle, size_t table_n) {
    bit_reverse(data, N);
    size_t block = N < FFT_BLOCK ? N : FFT_BLOCK;
    for (size_t base = 0; base < N; base += block)
        stages(data + base, block, 2, block, twiddle, table_n);
    if (block < N) stages(data, N, 2 * block, N, twiddle, table_n);
}

int32_t po_fft(po_complex *data, size_t N, int inverse, const po_allocator *allocator) {
    if (data == NULL || allocator == NULL) return PO_ERR_INVALID;
    if (N < 2) return PO_OK;
    if ((N & (N - 1)) != 0) return PO_ERR_RANGE;
    po_allocator heap;
    if (po_allocator_resolve(allocator, &heap) != PO_OK) return PO_ERR_INVALID;
    size_t bytes;
    if (po_mul_size(N / 2, sizeof(po_complex), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    po_complex *twiddle = po_alloc(&heap, bytes);
    if (twiddle == NULL) return PO_ERR_NO_MEMORY;
    fill_twiddles(twiddle, N, inverse);
    transform(data, N, twiddle, N);
    po_free(&heap, twiddle);
    return PO_OK;
}

int32_t po_fft_plan_init(po_fft_plan *plan, size_t N, unsigned directions,
                         const po_allocator *allocator) {
    if (plan == NULL) return PO_ERR_INVALID;
    memset(plan, 0, sizeof *plan);
    if (allocator == NULL || directions == 0 ||
        (directions & ~(unsigned)(PO_FFT_FORWARD | PO_FFT_INVERSE)) != 0)
        return PO_ERR_INVALID;
    if (N < 2 || (N & (N - 1)) != 0) return PO_ERR_RANGE;
    if (po_allocator_resolve(allocator, &plan->allocator) != PO_OK) return PO_ERR_INVALID;
    plan->size = N;
    size_t bytes;
    if (po_mul_size(N / 2, sizeof(po_complex), &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    if (directions & PO_FFT_FORWARD) {
        plan->forward = po_alloc(&plan->allocator, bytes);
        if (plan->forward == NULL) return PO_ERR_NO_MEMORY;
        fill_twiddles(plan->forward, N, 0);
    }
    if (directions & PO_FFT_INVERSE) {
        plan->inverse = po_alloc(&plan->allocator, bytes);
        if (plan->inverse == NULL) {
            po_fft_plan_free(plan);
            return PO_ERR_NO_MEMORY;
        }
        fill_twiddles(plan->inverse, N, 1);
    }
    return PO_OK;
}

void po_fft_plan_free(po_fft_plan *plan) {
    if (plan == NULL) return;
    po_free(&plan->allocator, plan->forward);
    po_free(&plan->allocator, plan->inverse);
    memset(plan, 0, sizeof *plan);
}

int32_t po_fft_planned(const po_fft_plan *plan, po_complex *data, size_t N, int inverse) {
    if (plan == NULL || data == NULL) return PO_ERR_INVALID;
    if (N < 2) return PO_OK;
    if ((N & (N - 1)) != 0 || N > plan->size) return PO_ERR_RANGE;
    const po_complex *twiddle = inverse ? plan->inverse : plan->forward;
    if (twiddle == NULL) return PO_ERR_INVALID;
    transform(data, N, twiddle, plan->size);
    return PO_OK;
}

int32_t po_analytic_planned(const po_fft_plan *plan, const double *input, size_t n,
                            po_complex *output, size_t capacity) {
    if (plan == NULL || input == NULL || output == NULL || n == 0) return PO_ERR_INVALID;
    uint64_t padded = po_next_pow2(n);
    if (padded == 0 || padded > SIZE_MAX || capacity < padded) return PO_ERR_BUFFER_SMALL;
    size_t N = (size_t)padded;

    for (size_t i = 0; i < n; i++) {
        output[i].re = input[i];
        output[i].im = 0.0;
    }
    for (size_t i = n; i < N; i++) output[i].re = output[i].im = 0.0;

    int32_t status = po_fft_planned(plan, output, N, 0);
    if (status != PO_OK) return status;
    /* Keep DC and Nyquist, double the positive frequencies, drop the negative ones. A single
       sample (N = 1) is its own analytic signal. */
    for (size_t k = 1; k < N / 2; k++) {
        output[k].re *= 2;
        output[k].im *= 2;
    }
    for (size_t k = N / 2 + 1; k < N; k++) output[k].re = output[k].im = 0.0;
    status = po_fft_planned(plan, output, N, 1);
    if (status != PO_OK) return status;
    /* Only the first n are scaled: the padded tail is never used. */
    double scale = 1.0 / (double)N;
    for (size_t i = 0; i < n; i++) {
        output[i].re *= scale;
        output[i].im *= scale;
    }
    return PO_OK;
}

int32_t po_analytic(const double *input, size_t n, po_complex *output, size_t capacity,
                    const po_allocator *allocator) {
    if (input == NULL || output == NULL || allocator == NULL || n == 0) return PO_ERR_INVALID;
    uint64_t padded = po_next_pow2(n);
    if (padded == 0 || padded > SIZE_MAX || capacity < padded) return PO_ERR_BUFFER_SMALL;
    if (padded < 2) return po_analytic_planned(&(po_fft_plan){0}, input, n, output, capacity);
    po_fft_plan plan;
    int32_t status =
        po_fft_plan_init(&plan, (size_t)padded, PO_FFT_FORWARD | PO_FFT_INVERSE, allocator);
    if (status == PO_OK) status = po_analytic_planned(&plan, input, n, output, capacity);
    po_fft_plan_free(&plan);
    return status;
}
