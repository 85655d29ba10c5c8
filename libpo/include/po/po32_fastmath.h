/*
** Fast single-precision exp2, log2, sine and square root for the PO-32 voice and preset
** importer. The voice's sound is defined by these approximations, not by the exact functions:
** sample-exact output depends on the same tables, interpolation and operation order, so every
** PO-32 caller must use these and never libm.
**
** The functions are inline because the voice calls them for every sample. None of them lets a
** NaN or an infinity reach a table index or an integer conversion.
*/
#ifndef PO32_FASTMATH_H
#define PO32_FASTMATH_H

#include "po/po32_tables.h"

#include <float.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO32_PI 3.1415927f
#define PO32_TWO_PI 6.2831855f
#define PO32_HALF_PI 1.5707964f

/*
** Truncation towards zero without libm. Every float of magnitude 2^23 or more is already an
** integer, so only smaller values go through an integer conversion; NaN and infinities come
** back unchanged instead of reaching one.
*/
static inline float po32_truncf(float v) {
    int32_t fraction_possible = (v > -8388608.0f) & (v < 8388608.0f); /* false for NaN */
    return fraction_possible ? (float)(int32_t)v : v;
}

/*
** 2^x. Below -126 the result is 0 (no subnormals), above 127 the largest finite float; NaN
** gives 0. Otherwise the fractional part indexes po32_exp2_frac_table with linear
** interpolation and the integer part goes straight into the exponent bits. The last segment
** (k = 1023) ends at 2.0, the first entry of the next octave.
**
** For x a hair below zero (-2^-25 <= x < 0) the float subtraction x - floor(x) rounds up to
** exactly 1, which would index one past the table; the value there is 2^(floor(x) + 1), so
** the mantissa is 2.
**
** Written without branches: the arithmetic runs on a stand-in value for the inputs that are
** answered directly, and every choice is a select, so a loop over it can be vectorised.
*/
static inline float po32_fast_exp2(float x) {
    int32_t in_range = (x >= -126.0f) & (x <= 127.0f); /* false for NaN */
    float v = in_range ? x : 0.0f;
    int32_t n = (int32_t)v;
    n -= (float)n > v;
    float f = (v - (float)n) * 1024.0f;
    int32_t k = (int32_t)f; /* 0 .. 1024 */
    float r = f - (float)k;
    float below = po32_exp2_frac_table[k < 1023 ? k : 1023];
    float next = po32_exp2_frac_table[k < 1022 ? k + 1 : 1023];
    float above = k < 1023 ? next : 2.0f;
    float mantissa = k < 1024 ? below + r * (above - below) : 2.0f;
    uint32_t bits = (uint32_t)(n + 127) << 23;
    float scale;
    memcpy(&scale, &bits, sizeof scale);
    float result = mantissa * scale;
    return in_range ? result : x > 127.0f ? FLT_MAX : 0.0f;
}

/* Powers used throughout the voice and importer, all through po32_fast_exp2. */
static inline float po32_pow10(float y) { return po32_fast_exp2(y * 3.321928f); }
static inline float po32_pow1000(float y) { return po32_fast_exp2(y * 9.965784f); }
static inline float po32_pow10000(float y) { return po32_fast_exp2(y * 13.287712f); }
static inline float po32_pow100000(float y) { return po32_fast_exp2(y * 16.60964f); }
static inline float po32_fast_exp(float y) { return po32_fast_exp2(y * 1.442695f); }

/*
** log2(y) for a positive finite y: the exponent field plus the table logarithm of the 23-bit
** mantissa, linearly interpolated over 1024 segments. The sign bit is ignored; zero,
** subnormals, infinities and NaN give meaningless (but harmless) numbers.
*/
static inline float po32_fast_log2(float y) {
    uint32_t bits;
    memcpy(&bits, &y, sizeof bits);
    float exponent = (float)((int32_t)((bits >> 23) & 0xffu) - 127);
    float u = (float)(bits & 0x7fffffu) * 0.0001220703125f;
    int32_t k = (int32_t)u;
    float r = u - (float)k;
    if (k <= 1022) {
        return exponent + po32_log2_frac_table[k] +
               r * (po32_log2_frac_table[k + 1] - po32_log2_frac_table[k]);
    }
    /* The last segment ends at log2(2) = 1. */
    return exponent + 0.9992954f + r * 0.0007045865f;
}

/*
** sin(angle) from po32_sine_table with linear interpolation, for any angle. A NaN or infinite
** angle gives 0. Branch-free like po32_fast_exp2.
*/
static inline float po32_table_sine(float angle) {
    float i = angle * 325.9493f; /* 2048 / 2 pi */
    i = i - po32_truncf(i / 2048.0f) * 2048.0f;
    i = i < 0.0f ? i + 2048.0f : i;
    /* A NaN or infinite angle reads the table at 0, where the sine is exactly 0. */
    int32_t finite = (i >= 0.0f) & (i <= 2048.0f);
    i = finite ? i : 0.0f;
    int32_t k = (int32_t)i;
    float below = po32_sine_table[k & 2047];
    return below + (i - (float)k) * (po32_sine_table[(k + 1) & 2047] - below);
}

static inline float po32_table_cosine(float angle) {
    return po32_table_sine(angle + PO32_HALF_PI);
}

/*
** 1/sqrt(y) by the bit trick (magic 0x5f375a86) refined by two Newton steps. Meant for
** positive y; the bit arithmetic is defined for any.
*/
static inline float po32_fast_inv_sqrt(float y) {
    uint32_t bits;
    memcpy(&bits, &y, sizeof bits);
    bits = 0x5f375a86u - (bits >> 1);
    float z;
    memcpy(&z, &bits, sizeof z);
    z = z * (1.5f - 0.5f * y * z * z);
    z = z * (1.5f - 0.5f * y * z * z);
    return z;
}

static inline float po32_fast_sqrt(float y) { return po32_fast_inv_sqrt(y) * y; }

#ifdef __cplusplus
}
#endif

#endif
