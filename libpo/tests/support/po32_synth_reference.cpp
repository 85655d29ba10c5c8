/*
** The PO-32 voice rendered one sample at a time, every stage of a sample before the next
** sample: the plain form of the loop, kept as the reference the block renderer of libpo must
** match sample for sample (same operations in the same order, so the same bits).
*/
#include "po32_synth_reference.h"

#include "po/po32_fastmath.h"
#include "po/po_core.h"
#include "po32_synth_steps.h"

#include <float.h>
#include <stddef.h>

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
    if (waveform == PO32_SYNTH_WAVE_SINE) return sine_wave(phase);
    if (waveform == PO32_SYNTH_WAVE_SAW) return saw_wave(phase);
    return triangle_wave(phase);
}

int32_t po32_synth_reference_render(po32_synth_voice *voice, float *out, uint64_t capacity,
                                    uint64_t *written) {
    if (voice == NULL || out == NULL || written == NULL) return PO_ERR_INVALID;
    uint64_t remaining = voice->length - voice->position;
    uint64_t count = capacity < remaining ? capacity : remaining;

    po32_synth_voice v = *voice;
    int32_t distort = v.dist_amount > 0.01f;
    float drive = distortion_drive(v.dist_amount);
    float turning_point = 0.0f;
    float makeup = 0.0f;
    if (distort && drive < 1.0f) {
        turning_point = soft_turning_point(drive);
    } else if (distort) {
        makeup = hard_makeup(drive);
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

