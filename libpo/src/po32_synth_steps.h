/*
** The one-sample steps of the PO-32 voice that its renderer is built from: envelope segments,
** the fractional part, the biquad step, the oscillator waveforms and the distortion curves.
** Private to libpo (and to the tests' sample-by-sample reference voice, which must take the
** very same steps).
*/
#ifndef PO32_SYNTH_STEPS_H
#define PO32_SYNTH_STEPS_H

#include "po/po32_fastmath.h"
#include "po/po32_synth.h"

#include <stdint.h>

#define ONE_THIRD 0.33333334f

/*
** The decay half of an exponential envelope: the first decaying sample is computed from the
** time since the attack ended (so an attack cut short by the sample grid does not shift the
** decay), later ones by one multiplication each.
*/
static inline float envelope_decay(float *value, int32_t *started, float t, float attack,
                                   float decay, float factor) {
    float env;
    if (!*started) {
        env = decay > 0.0f ? po32_pow1000(-(t - attack) / decay) : 0.0f;
        *started = 1;
    } else {
        env = *value;
    }
    *value = env * factor;
    return env;
}

/* Exponential envelope: rises from 0.001 to about 1 over the attack, then falls 60 dB per decay. */
static inline float envelope_exp(float *value, int32_t *started, int32_t attack_active, float t,
                                 float attack, float decay, float growth, float factor) {
    if (attack_active && t < attack) {
        float env = *value;
        *value = env * growth;
        return env;
    }
    return envelope_decay(value, started, t, attack, decay, factor);
}

/* The positive fractional part of x. */
static inline float fraction(float x) {
    float f = x - po32_truncf(x);
    return f < 0.0f ? f + 1.0f : f;
}

static inline float biquad(po32_synth_biquad *f, float x) {
    float y = f->b0 * x + f->s1;
    f->s1 = f->b1 * x - f->a1 * y + f->s2;
    f->s2 = f->b2 * x - f->a2 * y;
    return y;
}

static inline float clampf(float x, float low, float high) {
    return x < low ? low : x > high ? high : x;
}

/* The soft curve for drive below 1: asymmetric, 0 maps to 0. */
static inline float distort_soft(float x, float drive, float turning_point) {
    float e = clampf(x - ONE_THIRD, -turning_point, turning_point);
    float magnitude = e < 0.0f ? -e : e;
    return (1.0f - drive * 0.033333335f) *
           (e * (1.0f + drive * (magnitude - e * e)) + 0.074074075f * drive + ONE_THIRD);
}

static inline float distort_shape(float z) {
    float f = clampf(z - ONE_THIRD, -1.0f, 1.0f);
    float magnitude = f < 0.0f ? -f : f;
    return f * (1.0f + magnitude - f * f) + 0.4074074f;
}

/* The hard curve for drive 1 and above: symmetric, gain-compensated. */
static inline float distort_hard(float x, float drive, float makeup) {
    return makeup * (distort_shape(drive * x) - distort_shape(-drive * x));
}

static inline float sine_wave(float phase) {
    float index = phase * 2048.0f;
    int32_t k = (int32_t)index;
    float below = po32_sine_table[k & 2047];
    return below + (index - (float)k) * (po32_sine_table[(k + 1) & 2047] - below);
}

static inline float saw_wave(float phase) { return 2.0f * phase - 1.0f; }

static inline float triangle_wave(float phase) {
    float ramp = 2.0f * phase - 1.0f;
    return 2.0f * (ramp < 0.0f ? -ramp : ramp) - 1.0f;
}

/* Distortion drive for the distortion amount, 200 u^3: below 1 the soft curve, from 1 the hard. */
static inline float distortion_drive(float amount) {
    return 200.0f * (amount * amount * amount);
}

/* Where the soft curve stops bending, for a drive below 1. */
static inline float soft_turning_point(float drive) {
    return (1.0f + po32_fast_sqrt((3.0f + drive) / drive)) / 3.0f;
}

/* The hard curve's gain compensation, for a drive of 1 or more. */
static inline float hard_makeup(float drive) {
    return 0.5f * (0.2f / (drive - 0.4827586f) + 0.58f);
}

#endif
