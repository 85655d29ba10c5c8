/*
** The PO-32 voice rendered one sample at a time, every stage of a sample before the next
** sample: the plain form of the loop, kept as the reference the block renderer of libpo must
** match sample for sample (same operations in the same order, so the same bits).
*/
#include "po32_synth_reference.h"

#include "po/po32_fastmath.h"
#include "po/po_core.h"

#include <float.h>
#include <stddef.h>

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

static inline float noise_envelope(po32_synth_voice *v, float t) {
    if (v->nenv_is_mod) {
        if (t < v->noise_attack_time) return 1.0f;
        float env = envelope_decay(&v->noise_env, &v->noise_decay_started, t,
                                   v->noise_attack_time, v->noise_decay_time,
                                   v->noise_decay_factor);
        if (v->mod_env_period > 0.0f) {
            /* A raised-cosine bump per period, on top of the decay (the decay itself runs on). */
            float x = (t - v->noise_attack_time) * v->mod_env_period_inverse;
            float distance = fraction(x) - 0.5f;
            if (distance < 0.0f) distance = -distance;
            env = env * po32_table_sine(PO32_PI * (1.0f - 2.0f * distance) + PO32_HALF_PI) *
                  v->mod_env_gain;
        }
        return env;
    }
    if (v->nenv_is_lin) {
        if (t < v->lin_attack) return t * v->lin_attack_inverse;
        if (t < v->lin_attack + v->lin_decay) return 1.0f - (t - v->lin_attack) * v->lin_decay_inverse;
        return 0.0f;
    }
    return envelope_exp(&v->noise_env, &v->noise_decay_started, v->noise_attack_active, t,
                        v->noise_attack_time, v->noise_decay_time, v->noise_attack_growth,
                        v->noise_decay_factor);
}

/* The pitch modulation signal for this sample, in units of the modulation depth. */
static inline float modulation(po32_synth_voice *v) {
    if (v->mod_is_decay) {
        float m = v->mod_decay;
        v->mod_decay = m * v->mod_decay_factor;
        /*
        ** Once the sweep has died below the smallest normal float it would crawl through
        ** subnormals (or stick at one: x times a factor near 1 rounds back to x), each step
        ** many times slower than normal arithmetic. Its pitch effect is nil by then: the fast
        ** exp2 of depth x m is exactly 1 for any such m and any depth below 2^100, as it is
        ** for m = 0. So it is put to 0 without changing a single output sample.
        */
        if (v->mod_decay < FLT_MIN) v->mod_decay = 0.0f;
        return m;
    }
    if (v->mod_is_sine) {
        float s = v->mod_sine;
        float c = v->mod_cosine;
        v->mod_sine = s * v->mod_rotation_cosine + c * v->mod_rotation_sine;
        v->mod_cosine = c * v->mod_rotation_cosine - s * v->mod_rotation_sine;
        /*
        ** Rounding leaves the rotation a little longer or shorter than 1 (by up to about 1e-6),
        ** so the pair drifts: within a ten-second hit at 192 kHz its squared length stays below
        ** about 2.5. Left alone, a long enough voice would grow it to infinity, so a pair that has
        ** strayed far beyond that is put back on the unit circle.
        */
        float radius2 = v->mod_sine * v->mod_sine + v->mod_cosine * v->mod_cosine;
        if (radius2 > 16.0f) {
            float scale = po32_fast_inv_sqrt(radius2);
            v->mod_sine *= scale;
            v->mod_cosine *= scale;
        }
        return s;
    }
    float n = po32_synth_noise_next(&v->noise_state);
    v->mod_noise_value = n * v->mod_noise_input + v->mod_noise_value * v->mod_noise_feedback;
    return v->mod_noise_value;
}

static inline float oscillator_wave(int32_t waveform, float phase) {
    if (waveform == PO32_SYNTH_WAVE_SINE) {
        float index = phase * 2048.0f;
        int32_t k = (int32_t)index;
        float below = po32_sine_table[k & 2047];
        return below + (index - (float)k) * (po32_sine_table[(k + 1) & 2047] - below);
    }
    if (waveform == PO32_SYNTH_WAVE_SAW) return 2.0f * phase - 1.0f;
    float ramp = 2.0f * phase - 1.0f;
    return 2.0f * (ramp < 0.0f ? -ramp : ramp) - 1.0f;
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

int32_t po32_synth_reference_render(po32_synth_voice *voice, float *out, uint64_t capacity,
                                    uint64_t *written) {
    if (voice == NULL || out == NULL || written == NULL) return PO_ERR_INVALID;
    uint64_t remaining = voice->length - voice->position;
    uint64_t count = capacity < remaining ? capacity : remaining;

    po32_synth_voice v = *voice;
    int32_t distort = v.dist_amount > 0.01f;
    float drive = 200.0f * (v.dist_amount * v.dist_amount * v.dist_amount);
    float turning_point = 0.0f;
    float makeup = 0.0f;
    if (distort && drive < 1.0f) {
        turning_point = (1.0f + po32_fast_sqrt((3.0f + drive) / drive)) / 3.0f;
    } else if (distort) {
        makeup = 0.5f * (0.2f / (drive - 0.4827586f) + 0.58f);
    }

    for (uint64_t j = 0; j < count; j++) {
        float t = (float)(v.position + j) * v.period;

        float osc_env = envelope_exp(&v.osc_env, &v.osc_decay_started, v.osc_attack_active, t,
                                     v.osc_attack_time, v.osc_decay_time, v.osc_attack_growth,
                                     v.osc_decay_factor);
        float m = modulation(&v);
        float pitch = v.pitch_mod_active ? po32_fast_exp2(v.mod_depth * m) : 1.0f;
        float phase = v.phase + pitch * v.base_increment;
        phase = phase - po32_truncf(phase);
        if (phase < 0.0f) phase += 1.0f;
        /* Only an absurd increment (an infinite frequency) gets here with NaN. */
        if (phase != phase) phase = 0.0f;
        v.phase = phase;
        float osc = osc_env * oscillator_wave(v.waveform, phase);

        float noise_env = noise_envelope(&v, t);
        float noise = biquad(&v.noise_filter, po32_synth_noise_next(&v.noise_state));

        float x = noise * noise_env * v.noise_mix_gain * v.noise_velocity_gain +
                  osc * v.osc_mix_gain * v.osc_velocity_gain;
        if (distort) {
            x = drive < 1.0f ? distort_soft(x, drive, turning_point) : distort_hard(x, drive, makeup);
        }
        if (v.eq_active) x = biquad(&v.equaliser, x);

        float y = x * v.output_gain;
        /* NaN can only come from parameters far outside 0..1; it must not reach the output. */
        out[j] = y > 1.0f ? 1.0f : y < -1.0f ? -1.0f : y == y ? y : 0.0f;
    }

    v.position += count;
    *voice = v;
    *written = count;
    return PO_OK;
}

