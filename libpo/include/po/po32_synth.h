/*
** The PO-32 drum voice: one instrument hit rendered as mono 32-bit float samples from a
** voice parameter record, so that a patch can be heard before it is sent to the device.
**
** A voice is a pitched oscillator (sine, triangle or saw) with an optional pitch modulation
** (a decaying sweep, a sine, or smoothed noise), plus filtered noise, each with its own
** envelope and velocity sensitivity; the two are mixed, optionally distorted, optionally passed
** through a peaking equaliser, scaled by the output level and clipped to -1..1.
**
** Everything is single precision with table-driven exponentials and sines (po32_fastmath.h);
** the per-sample loop calls no libm function. A voice is plain data with no heap memory and all
** of its running state inside it, so it may live on the stack, be rendered in pieces, and be
** rendered on any thread; voices share nothing but the read-only tables.
*/
#ifndef PO32_SYNTH_H
#define PO32_SYNTH_H

#include "po/po32_params.h"
#include "po/po_core.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The synth context: only the sample rate in Hz. */
typedef struct po32_synth {
    uint32_t sample_rate;
} po32_synth;

enum po32_synth_waveform {
    PO32_SYNTH_WAVE_SINE = 0,
    PO32_SYNTH_WAVE_TRIANGLE = 1,
    PO32_SYNTH_WAVE_SAW = 2
};

/* A biquad in transposed direct form II: coefficients (a0 divided out) and two state words. */
typedef struct po32_synth_biquad {
    float b0, b1, b2, a1, a2;
    float s1, s2;
} po32_synth_biquad;

/*
** One voice. Built by po32_synth_voice_init, rewound by po32_synth_voice_reset. Fields are
** public so that a caller can inspect them; only the functions below should change them.
*/
typedef struct po32_synth_voice {
    /* Timing: the voice lasts `length` samples; `position` is the next one to render. */
    uint32_t sample_rate;
    uint64_t length;
    uint64_t position;

    /* Oscillator running state. */
    float phase;           /* 0 <= phase < 1 */
    float mod_noise_value; /* smoothed noise of the Noise modulation mode */
    uint32_t noise_state;  /* linear congruential generator, arithmetic mod 2^32 */

    po32_synth_biquad noise_filter;
    po32_synth_biquad equaliser;

    /* Envelope running state. */
    float osc_env;
    int32_t osc_decay_started;
    float noise_env;
    int32_t noise_decay_started;
    float mod_decay;
    float mod_sine, mod_cosine;

    /* Rates. */
    float rate;   /* sample rate as a float */
    float period; /* 1 / rate, seconds per sample */

    /* Mode flags, each 0 or 1 except the waveform. */
    int32_t waveform; /* enum po32_synth_waveform */
    int32_t mod_is_decay;
    int32_t mod_is_sine;
    int32_t nenv_is_mod;
    int32_t nenv_is_lin;
    int32_t pitch_mod_active;
    int32_t osc_attack_active;
    int32_t noise_attack_active;
    int32_t eq_active;

    /* Constants derived from the parameter record. Times in seconds. */
    float osc_attack_time, osc_decay_time;
    float noise_attack_time, noise_decay_time;
    float base_increment;       /* oscillator phase step per sample, in turns */
    float mod_depth;            /* pitch modulation depth in octaves */
    float osc_attack_growth, osc_decay_factor;     /* per-sample factors */
    float noise_attack_growth, noise_decay_factor; /* per-sample factors */
    float mod_decay_factor;                        /* per-sample factor */
    float mod_rotation_sine, mod_rotation_cosine;  /* sine modulator step */
    float mod_noise_input, mod_noise_feedback;     /* one-pole smoothing of the noise modulator */
    float lin_attack, lin_decay;                   /* Lin noise envelope segment lengths */
    float lin_attack_inverse, lin_decay_inverse;
    float mod_env_period, mod_env_period_inverse, mod_env_gain; /* Mod noise envelope */
    float dist_amount;
    float output_gain;
    float osc_mix_gain, noise_mix_gain;
    float osc_velocity_gain, noise_velocity_gain;
} po32_synth_voice;

/*
** Steps the voice's noise generator (state x 1103515245 + 12345, mod 2^32) and returns its
** next sample, (state AND 0x7fffffff) x 2^-31 x 2 - 1, in -1..1.
*/
static inline float po32_synth_noise_next(uint32_t *state) {
    *state = *state * 1103515245u + 12345u;
    return (float)(*state & 0x7fffffffu) * 4.656613e-10f * 2.0f - 1.0f;
}

/* Stores the sample rate in the context. A null context is ignored. */
void po32_synth_init(po32_synth *synth, uint32_t sample_rate);

/*
** The number of samples in `seconds` at the context's rate: the truncation of
** (rate x seconds) computed in single precision. Returns 0 when the context is null, its rate
** is 0, seconds is not greater than 0 (or NaN), or the product is not below 2^64.
*/
uint64_t po32_synth_samples_for_duration(const po32_synth *synth, float seconds);

/*
** Gain for a velocity (nominally 0..127) under a sensitivity (the oscVel, nVel or modVel
** value): b = 1 - sensitivity x (127 - velocity) / 63, then 0 when b < 0, 1 when b > 1, and
** otherwise b x 10^(37 (b - 1) / 20). Velocity 127 always gives 1; with sensitivity 1 any
** velocity of 64 or less gives 0. A NaN sensitivity gives 0.
*/
float synth_velocity_gain(int velocity, float sensitivity);

/*
** Builds a voice for one hit: `seconds` long at `sample_rate`, at `velocity`, from `params`.
** The parameters are not validated; values outside 0..1 extend the formulas. A null params, a
** sample rate of 0 or a duration that is not positive gives a voice of length 0. The voice is
** left ready to render from its first sample. A null voice is ignored; params is not kept.
*/
void po32_synth_voice_init(po32_synth_voice *voice, uint32_t sample_rate,
                           const po32_patch_params *params, int velocity, float seconds);

/*
** Rewinds a voice to its first sample, keeping its derived constants, so that it renders the
** same samples again. A null voice is ignored.
*/
void po32_synth_voice_reset(po32_synth_voice *voice);

/*
** Renders the next min(capacity, length - position) samples into `out`, stores that count in
** *written and advances the voice. Rendering in several calls yields exactly the samples of one
** call of the total size. Every sample is finite and within -1..1. Returns PO32_OK, or
** PO32_ERR_INVALID (nothing written) when voice, out or written is null.
*/
int32_t po32_synth_voice_render_f32(po32_synth_voice *voice, float *out, uint64_t capacity,
                                    uint64_t *written);

/*
** One-shot render: builds a temporary voice at the context's sample rate and renders it from
** the beginning into `out` (up to `capacity` samples, count in *written). Returns
** PO32_ERR_INVALID when any pointer is null, else the render status.
*/
int32_t po32_synth_render(const po32_synth *synth, const po32_patch_params *params, int velocity,
                          float *out, uint64_t capacity, uint64_t *written, float seconds);

#ifdef __cplusplus
}
#endif

#endif
