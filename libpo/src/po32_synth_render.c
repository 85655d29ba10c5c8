/*
** The PO-32 voice's render loop. Samples are made in blocks: each stage of the voice (envelopes,
** modulation, oscillator, noise, mix, distortion, equaliser, output) runs over a whole block
** before the next stage starts. Every sample still goes through exactly the operations of the
** one-sample-at-a-time form, in the same order, so the samples are bit for bit the same; but
** the table lookups and conversions of one stage no longer wait on the recurrences of another,
** and the stages without a recurrence can be vectorised.
**
** All running state is copied out of the voice, advanced and written back, so rendering in
** pieces gives the same samples as one call.
*/
#include "po/po32_synth.h"

#include "po/po32_fastmath.h"
#include "po/po_core.h"
#include "po32_synth_steps.h"

#include <float.h>
#include <stddef.h>

/* Samples per block: the block's stage buffers (six of them) stay well inside the L1 cache. */
#define BLOCK_SIZE 256

/* Seconds since the start of the hit for samples first .. first + n - 1. */
static void block_times(const po32_synth_voice *v, uint64_t first, uint32_t n,
                        float *restrict time) {
    for (uint32_t i = 0; i < n; i++) time[i] = (float)(first + i) * v->period;
}

static void oscillator_envelope(po32_synth_voice *v, const float *restrict time, uint32_t n,
                                float *restrict env) {
    float value = v->osc_env;
    int32_t started = v->osc_decay_started;
    for (uint32_t i = 0; i < n; i++) {
        env[i] = envelope_exp(&value, &started, v->osc_attack_active, time[i], v->osc_attack_time,
                              v->osc_decay_time, v->osc_attack_growth, v->osc_decay_factor);
    }
    v->osc_env = value;
    v->osc_decay_started = started;
}

/* The noise generator's next draw through the noise filter (state and filter carried by the caller). */
static inline float filtered_draw(uint32_t *state, po32_synth_biquad *filter) {
    return biquad(filter, po32_synth_noise_next(state));
}

/*
** The pitch modulation signal (in units of the modulation depth) and the filtered noise. Both
** come from one generator in the Noise mode, the modulation's draw first in every sample, so
** they are made together; in the other modes the two recurrences run side by side in one loop
** so that neither waits for the other.
*/
static void modulation_and_noise(po32_synth_voice *v, uint32_t n, float *restrict mod,
                                 float *restrict noise) {
    uint32_t state = v->noise_state;
    po32_synth_biquad filter = v->noise_filter;
    if (v->mod_is_decay) {
        float m = v->mod_decay;
        for (uint32_t i = 0; i < n; i++) {
            mod[i] = m;
            m = m * v->mod_decay_factor;
            /*
            ** Once the sweep has died below the smallest normal float it would crawl through
            ** subnormals (or stick at one: x times a factor near 1 rounds back to x), each step
            ** many times slower than normal arithmetic. Its pitch effect is nil by then: the
            ** fast exp2 of depth x m is exactly 1 for any such m and any depth below 2^100, as
            ** it is for m = 0. So it is put to 0 without changing a single output sample.
            */
            m = m < FLT_MIN ? 0.0f : m;
            noise[i] = filtered_draw(&state, &filter);
        }
        v->mod_decay = m;
    } else if (v->mod_is_sine) {
        float s = v->mod_sine;
        float c = v->mod_cosine;
        for (uint32_t i = 0; i < n; i++) {
            mod[i] = s;
            float next_sine = s * v->mod_rotation_cosine + c * v->mod_rotation_sine;
            c = c * v->mod_rotation_cosine - s * v->mod_rotation_sine;
            s = next_sine;
            /*
            ** Rounding leaves the rotation a little longer or shorter than 1 (by up to about
            ** 1e-6), so the pair drifts: within a ten-second hit at 192 kHz its squared length
            ** stays below about 2.5. Left alone, a long enough voice would grow it to
            ** infinity, so a pair that has strayed far beyond that is put back on the unit
            ** circle.
            */
            float radius2 = s * s + c * c;
            if (radius2 > 16.0f) {
                float scale = po32_fast_inv_sqrt(radius2);
                s *= scale;
                c *= scale;
            }
            noise[i] = filtered_draw(&state, &filter);
        }
        v->mod_sine = s;
        v->mod_cosine = c;
    } else {
        float value = v->mod_noise_value;
        for (uint32_t i = 0; i < n; i++) {
            float x = po32_synth_noise_next(&state);
            value = x * v->mod_noise_input + value * v->mod_noise_feedback;
            mod[i] = value;
            noise[i] = filtered_draw(&state, &filter);
        }
        v->mod_noise_value = value;
    }
    v->noise_state = state;
    v->noise_filter.s1 = filter.s1;
    v->noise_filter.s2 = filter.s2;
}

/* Turns the modulation signal into the pitch factor 2^(depth x m), in place. */
static void pitch_factors(const po32_synth_voice *v, uint32_t n, float *restrict mod) {
    if (!v->pitch_mod_active) {
        for (uint32_t i = 0; i < n; i++) mod[i] = 1.0f;
        return;
    }
    for (uint32_t i = 0; i < n; i++) mod[i] = po32_fast_exp2(v->mod_depth * mod[i]);
}

/*
** Advances the oscillator phase by each pitch factor; the factors become the phases.
**
** The phase stays in 0..1 by dropping whole turns. When every step of the block is below one
** turn (every pitch below the sample rate), a phase plus a step is below 2, so its whole part is 0 or 1 and a
** comparison finds it: the same subtraction of the same value as the truncation of the general
** form, with a far shorter chain from one sample to the next.
*/
static void oscillator_phases(po32_synth_voice *v, uint32_t n, float *restrict pitch) {
    float phase = v->phase;
    int32_t small_steps = 1;
    for (uint32_t i = 0; i < n; i++) {
        float step = pitch[i] * v->base_increment;
        small_steps &= (step >= 0.0f) & (step < 1.0f);
    }
    if (small_steps) {
        for (uint32_t i = 0; i < n; i++) {
            float p = phase + pitch[i] * v->base_increment;
            phase = p >= 1.0f ? p - 1.0f : p;
            pitch[i] = phase;
        }
        v->phase = phase;
        return;
    }
    for (uint32_t i = 0; i < n; i++) {
        float p = phase + pitch[i] * v->base_increment;
        p = p - po32_truncf(p);
        if (p < 0.0f) p += 1.0f;
        /* Only an absurd increment (an infinite frequency) gets here with NaN. */
        if (p != p) p = 0.0f;
        phase = p;
        pitch[i] = p;
    }
    v->phase = phase;
}

/* The oscillator's output: its envelope (in `osc`, replaced) times the waveform at each phase. */
static void oscillator_output(const po32_synth_voice *v, uint32_t n, const float *restrict phase,
                              float *restrict osc) {
    switch (v->waveform) {
    case PO32_SYNTH_WAVE_SINE:
        for (uint32_t i = 0; i < n; i++) osc[i] = osc[i] * sine_wave(phase[i]);
        break;
    case PO32_SYNTH_WAVE_SAW:
        for (uint32_t i = 0; i < n; i++) osc[i] = osc[i] * saw_wave(phase[i]);
        break;
    default:
        for (uint32_t i = 0; i < n; i++) osc[i] = osc[i] * triangle_wave(phase[i]);
        break;
    }
}

/*
** The Mod noise envelope: full level through the attack, then the exponential decay with a
** raised-cosine bump per period on top of it (the decay itself runs on underneath).
*/
static void noise_envelope_mod(po32_synth_voice *v, const float *restrict time, uint32_t n,
                               float *restrict env) {
    float value = v->noise_env;
    int32_t started = v->noise_decay_started;
    for (uint32_t i = 0; i < n; i++) {
        if (time[i] < v->noise_attack_time) {
            env[i] = 1.0f;
            continue;
        }
        env[i] = envelope_decay(&value, &started, time[i], v->noise_attack_time,
                                v->noise_decay_time, v->noise_decay_factor);
    }
    v->noise_env = value;
    v->noise_decay_started = started;
    if (!(v->mod_env_period > 0.0f)) return;
    /* Computed for every sample and kept after the attack only, so that the loop vectorises. */
    for (uint32_t i = 0; i < n; i++) {
        float x = (time[i] - v->noise_attack_time) * v->mod_env_period_inverse;
        float distance = fraction(x) - 0.5f;
        distance = distance < 0.0f ? -distance : distance;
        float bumped = env[i] *
                       po32_table_sine(PO32_PI * (1.0f - 2.0f * distance) + PO32_HALF_PI) *
                       v->mod_env_gain;
        env[i] = time[i] < v->noise_attack_time ? env[i] : bumped;
    }
}

static void noise_envelope(po32_synth_voice *v, const float *restrict time, uint32_t n,
                           float *restrict env) {
    if (v->nenv_is_mod) {
        noise_envelope_mod(v, time, n, env);
        return;
    }
    if (v->nenv_is_lin) {
        float decay_end = v->lin_attack + v->lin_decay;
        for (uint32_t i = 0; i < n; i++) {
            float t = time[i];
            float rising = t * v->lin_attack_inverse;
            float falling = 1.0f - (t - v->lin_attack) * v->lin_decay_inverse;
            env[i] = t < v->lin_attack ? rising : t < decay_end ? falling : 0.0f;
        }
        return;
    }
    float value = v->noise_env;
    int32_t started = v->noise_decay_started;
    for (uint32_t i = 0; i < n; i++) {
        env[i] = envelope_exp(&value, &started, v->noise_attack_active, time[i],
                              v->noise_attack_time, v->noise_decay_time, v->noise_attack_growth,
                              v->noise_decay_factor);
    }
    v->noise_env = value;
    v->noise_decay_started = started;
}

/* Runs a block through a biquad in place. */
static void biquad_block(po32_synth_biquad *filter, uint32_t n, float *restrict x) {
    po32_synth_biquad f = *filter;
    for (uint32_t i = 0; i < n; i++) x[i] = biquad(&f, x[i]);
    filter->s1 = f.s1;
    filter->s2 = f.s2;
}

/* Noise times its envelope plus the oscillator, each with its mix and velocity gains. */
static void mix(const po32_synth_voice *v, uint32_t n, const float *restrict noise,
                const float *restrict noise_env, const float *restrict osc, float *restrict x) {
    for (uint32_t i = 0; i < n; i++) {
        x[i] = noise[i] * noise_env[i] * v->noise_mix_gain * v->noise_velocity_gain +
               osc[i] * v->osc_mix_gain * v->osc_velocity_gain;
    }
}

static void distort(float amount, uint32_t n, float *restrict x) {
    if (!(amount > 0.01f)) return;
    float drive = distortion_drive(amount);
    if (drive < 1.0f) {
        float turning_point = soft_turning_point(drive);
        for (uint32_t i = 0; i < n; i++) x[i] = distort_soft(x[i], drive, turning_point);
    } else {
        float makeup = hard_makeup(drive);
        for (uint32_t i = 0; i < n; i++) x[i] = distort_hard(x[i], drive, makeup);
    }
}

/* Output level and clipping; NaN (only from parameters far outside 0..1) becomes silence. */
static void output(float gain, uint32_t n, const float *restrict x, float *restrict out) {
    for (uint32_t i = 0; i < n; i++) {
        float y = x[i] * gain;
        out[i] = y > 1.0f ? 1.0f : y < -1.0f ? -1.0f : y == y ? y : 0.0f;
    }
}

/* Renders n <= BLOCK_SIZE samples of the voice (its running state in *v) into out. */
static void render_block(po32_synth_voice *v, uint32_t n, float *out) {
    float time[BLOCK_SIZE];
    float osc[BLOCK_SIZE];
    float wave_input[BLOCK_SIZE]; /* modulation, then pitch factor, then phase */
    float noise[BLOCK_SIZE];
    float noise_env[BLOCK_SIZE];
    float x[BLOCK_SIZE];

    block_times(v, v->position, n, time);
    oscillator_envelope(v, time, n, osc);
    modulation_and_noise(v, n, wave_input, noise);
    pitch_factors(v, n, wave_input);
    oscillator_phases(v, n, wave_input);
    oscillator_output(v, n, wave_input, osc);

    noise_envelope(v, time, n, noise_env);

    mix(v, n, noise, noise_env, osc, x);
    distort(v->dist_amount, n, x);
    if (v->eq_active) biquad_block(&v->equaliser, n, x);
    output(v->output_gain, n, x, out);
    v->position += n;
}

int32_t po32_synth_voice_render_f32(po32_synth_voice *voice, float *out, uint64_t capacity,
                                    uint64_t *written) {
    if (voice == NULL || out == NULL || written == NULL) return PO_ERR_INVALID;
    uint64_t remaining = voice->length - voice->position;
    uint64_t count = capacity < remaining ? capacity : remaining;

    po32_synth_voice v = *voice;
    for (uint64_t done = 0; done < count;) {
        uint64_t left = count - done;
        uint32_t n = left < BLOCK_SIZE ? (uint32_t)left : BLOCK_SIZE;
        render_block(&v, n, out + done);
        done += n;
    }
    *voice = v;
    *written = count;
    return PO_OK;
}

int32_t po32_synth_render(const po32_synth *synth, const po32_patch_params *params, int velocity,
                          float *out, uint64_t capacity, uint64_t *written, float seconds) {
    if (synth == NULL || params == NULL || out == NULL || written == NULL) return PO_ERR_INVALID;
    po32_synth_voice voice;
    po32_synth_voice_init(&voice, synth->sample_rate, params, velocity, seconds);
    return po32_synth_voice_render_f32(&voice, out, capacity, written);
}
