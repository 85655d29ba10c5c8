/*
** Construction and reset of the PO-32 voice: every parameter is turned into the per-sample
** constants the render loop needs, so that the loop itself only multiplies and looks up.
*/
#include "po/po32_synth.h"

#include "po/po32_fastmath.h"
#include "po/po_core.h"

#include <stddef.h>
#include <string.h>

#define ONE_THIRD 0.33333334f
#define TWO_THIRDS 0.6666667f

/* Seed of the noise generator at the start of every hit. */
#define NOISE_SEED 123456789u

void po32_synth_init(po32_synth *synth, uint32_t sample_rate) {
    if (synth == NULL) return;
    synth->sample_rate = sample_rate;
}

uint64_t po32_synth_samples_for_duration(const po32_synth *synth, float seconds) {
    if (synth == NULL || synth->sample_rate == 0 || !(seconds > 0.0f)) return 0;
    float count = (float)synth->sample_rate * seconds;
    if (!(count < 18446744073709551616.0f)) return 0; /* 2^64 */
    return (uint64_t)count;
}

float synth_velocity_gain(int velocity, float sensitivity) {
    /* The distance from full velocity is formed in 64 bits: 127 - INT_MIN overflows an int. */
    float below_full = (float)((int64_t)127 - (int64_t)velocity);
    float b = 1.0f - sensitivity * below_full / 63.0f;
    if (!(b >= 0.0f)) return 0.0f;
    if (b > 1.0f) return 1.0f;
    return b * po32_pow10(37.0f * (b - 1.0f) / 20.0f);
}

/* Attack time in seconds for an attack parameter: about 5.01 s at 1, none at 0 or below. */
static float attack_seconds(float amount) {
    if (!(amount > 0.0f)) return 0.0f;
    return 0.019952623f * amount * po32_pow10(2.4f * amount);
}

/* Decay time in seconds for a decay parameter: 10 ms at 0 to 10 s at 1. */
static float decay_seconds(float amount) { return 0.01f * po32_pow1000(amount); }

/* Per-sample growth that takes an attack from 0.001 to about 1 (60 dB) in `attack` seconds. */
static float attack_growth(float period, float attack) {
    if (attack == 0.0f) return 1.0f;
    return po32_fast_exp2(period / attack * 9.965785f);
}

/* Per-sample factor that lets a decay fall 60 dB in `decay` seconds. */
static float decay_factor(float period, float decay) { return po32_pow1000(-period / decay); }

/*
** Sine and cosine of the sine modulator's per-sample rotation, without tables: a Taylor
** polynomial at theta / 8 followed by three angle doublings.
**
** At sample rates below twice the modulation frequency theta passes pi, where the polynomial at
** theta / 8 is no longer close to a sine and the "rotation" would grow the modulator on every
** sample until it overflowed. Such an angle is first folded into -pi..pi, which is the same
** rotation; below pi (every rate of 4 kHz and above) the angle is used as it is.
*/
static void sine_rotation(float theta, float frequency, float period, float *sine, float *cosine) {
    if (theta > PO32_PI) {
        float turns = frequency * period;
        turns = turns - po32_truncf(turns + 0.5f);
        theta = PO32_TWO_PI * turns;
    }
    float x = theta / 8.0f;
    float x2 = x * x;
    float s = x * (1.0f - x2 * (0.16666667f - x2 * (0.008333334f - x2 * 0.0001984127f)));
    float c = 1.0f - x2 * (0.5f - x2 * (0.041666668f - x2 * 0.0013888889f));
    for (int doubling = 0; doubling < 3; doubling++) {
        float doubled_sine = 2.0f * s * c;
        c = c * c - s * s;
        s = doubled_sine;
    }
    *sine = s;
    *cosine = c;
}

enum noise_filter_mode { FILTER_LOW_PASS, FILTER_BAND_PASS, FILTER_HIGH_PASS };

/* Audio-EQ-cookbook low-, band- (constant 0 dB peak) or high-pass for the noise. */
static void design_noise_filter(po32_synth_biquad *filter, enum noise_filter_mode mode,
                                float rate, float frequency_param, float q_param) {
    float cutoff = 20.0f * po32_pow1000(frequency_param);
    if (cutoff > 0.45f * rate) cutoff = 0.45f * rate;
    float q = 0.1f * po32_pow100000(q_param);
    float w = PO32_TWO_PI * cutoff / rate;
    float sin_w = po32_table_sine(w);
    float cos_w = po32_table_cosine(w);
    float alpha = sin_w / (2.0f * q);
    float a0 = 1.0f + alpha;
    float b0, b1, b2;
    switch (mode) {
    case FILTER_LOW_PASS:
        b0 = (1.0f - cos_w) / 2.0f;
        b1 = 1.0f - cos_w;
        b2 = (1.0f - cos_w) / 2.0f;
        break;
    case FILTER_BAND_PASS:
        b0 = alpha;
        b1 = 0.0f;
        b2 = -alpha;
        break;
    default:
        b0 = (1.0f + cos_w) / 2.0f;
        b1 = -(1.0f + cos_w);
        b2 = (1.0f + cos_w) / 2.0f;
        break;
    }
    filter->b0 = b0 / a0;
    filter->b1 = b1 / a0;
    filter->b2 = b2 / a0;
    filter->a1 = -2.0f * cos_w / a0;
    filter->a2 = (1.0f - alpha) / a0;
}

/* Peaking equaliser with Q = 1; returns 0 (and leaves it unset) when within 0.5 dB of flat. */
static int32_t design_equaliser(po32_synth_biquad *eq, float rate, float frequency_param,
                                float gain_param) {
    float gain_db = (gain_param - 0.5f) * 80.0f;
    if (!(gain_db > 0.5f || gain_db < -0.5f)) return 0;
    float a = po32_pow10(gain_db / 40.0f);
    float frequency = 20.0f * po32_pow1000(frequency_param);
    if (0.45f * rate < frequency) frequency = 0.45f * rate;
    float w = PO32_TWO_PI * frequency / rate;
    float sin_w = po32_table_sine(w);
    float cos_w = po32_table_cosine(w);
    float alpha = sin_w * 0.5f;
    float a0 = 1.0f + alpha / a;
    eq->b0 = (1.0f + alpha * a) / a0;
    eq->b1 = -2.0f * cos_w / a0;
    eq->a1 = eq->b1;
    eq->b2 = (1.0f - alpha * a) / a0;
    eq->a2 = (1.0f - alpha / a) / a0;
    return 1;
}

/* Output gain for the level parameter: silence below 0.0001, +10 dB at 1. */
static float output_gain(float level) {
    if (level < 0.0001f) return 0.0f;
    float db = 60.0f * level - 49.0f - 1.0f / level;
    if (db < -500.0f) return 0.0f;
    return po32_pow10(db / 20.0f);
}

/* Modulation rate constants of all three modes from the modRate parameter. */
static void modulation_rates(po32_synth_voice *voice, float rate_param) {
    float k = rate_param;
    if (k > 1.0f) k = 1.0f;
    if (!(k > 0.0f)) k = 0.0f;
    float period = voice->period;

    /* Decay: falls 60 dB in 1 / decay_rate seconds (10 ms at k = 1). */
    float decay_rate = 100.0f * k * po32_pow10(2.494301f * (k - 1.0f));
    voice->mod_decay_factor = decay_rate <= 0.0f ? 1.0f : po32_pow1000(-decay_rate * period);

    float sine_frequency = 2000.0f * k * po32_pow10(3.5f * (k - 1.0f));
    float theta = PO32_TWO_PI * sine_frequency * period;
    sine_rotation(theta, sine_frequency, period, &voice->mod_rotation_sine,
                  &voice->mod_rotation_cosine);

    /* Noise: one-pole smoothing at noise_frequency; with k = 0 it holds its first value. */
    if (k <= 0.0f) {
        voice->mod_noise_input = 0.0f;
    } else {
        float noise_frequency = 20000.0f * k * po32_pow10(4.0f * (k - 1.0f));
        float pole = po32_fast_exp(-PO32_TWO_PI * noise_frequency * period);
        float input = 1.0f - pole;
        if (input < 0.0f) input = 0.0f;
        if (input > 1.0f) input = 1.0f;
        voice->mod_noise_input = input;
    }
    voice->mod_noise_feedback = 1.0f - voice->mod_noise_input;
}

/* Period and gain of the Mod noise envelope's repeating bumps. */
static void mod_envelope(po32_synth_voice *voice, float decay_param) {
    float period = 0.0f;
    float gain = 1.0f;
    if (voice->nenv_is_mod && decay_param > 0.0001f) {
        period = decay_param * po32_pow10000(decay_param) / voice->rate;
        if (period < 0.0015f) {
            period = 8.0f * period;
            gain = po32_fast_sqrt(0.5f / period);
        } else {
            period = 2.0f * period;
        }
    }
    voice->mod_env_period = period;
    voice->mod_env_period_inverse = period == 0.0f ? 0.0f : 1.0f / period;
    voice->mod_env_gain = gain;
}

void po32_synth_voice_init(po32_synth_voice *voice, uint32_t sample_rate,
                           const po32_patch_params *params, int velocity, float seconds) {
    if (voice == NULL) return;
    memset(voice, 0, sizeof *voice);
    if (params == NULL) return;
    const float *p = params->values;
    po32_synth synth;
    po32_synth_init(&synth, sample_rate);
    voice->sample_rate = sample_rate;
    voice->rate = (float)sample_rate;
    voice->length = po32_synth_samples_for_duration(&synth, seconds);
    if (sample_rate == 0) return;
    float period = 1.0f / voice->rate;
    voice->period = period;

    /* Modes. The noise envelope compares strictly: exactly 2/3 is still Lin. */
    float wave = p[PO32_PARAM_OSC_WAVE];
    voice->waveform = wave < ONE_THIRD    ? PO32_SYNTH_WAVE_SINE
                      : wave < TWO_THIRDS ? PO32_SYNTH_WAVE_TRIANGLE
                                          : PO32_SYNTH_WAVE_SAW;
    float mod_mode = p[PO32_PARAM_MOD_MODE];
    voice->mod_is_decay = mod_mode < ONE_THIRD;
    voice->mod_is_sine = !voice->mod_is_decay && mod_mode < TWO_THIRDS;
    float filter_mode = p[PO32_PARAM_NFIL_MOD];
    enum noise_filter_mode filter = filter_mode < ONE_THIRD    ? FILTER_LOW_PASS
                                    : filter_mode < TWO_THIRDS ? FILTER_BAND_PASS
                                                               : FILTER_HIGH_PASS;
    float nenv_mode = p[PO32_PARAM_NENV_MOD];
    voice->nenv_is_mod = nenv_mode > TWO_THIRDS;
    voice->nenv_is_lin = !voice->nenv_is_mod && nenv_mode > ONE_THIRD;

    /* Oscillator: 20 Hz to 20 kHz, deliberately not limited to the Nyquist band. */
    float base_frequency = 20.0f * po32_pow1000(p[PO32_PARAM_OSC_FREQ]);
    voice->base_increment = base_frequency * period;
    voice->osc_attack_time = attack_seconds(p[PO32_PARAM_OSC_ATK]);
    voice->osc_attack_active = voice->osc_attack_time > 0.0f;
    voice->osc_decay_time = decay_seconds(p[PO32_PARAM_OSC_DCY]);
    voice->osc_attack_growth = attack_growth(period, voice->osc_attack_time);
    voice->osc_decay_factor = decay_factor(period, voice->osc_decay_time);

    /* Noise envelope; Lin runs its segments over two thirds of the Exp times. */
    voice->noise_attack_time = attack_seconds(p[PO32_PARAM_NENV_ATK]);
    voice->noise_attack_active = voice->noise_attack_time > 0.0f;
    voice->noise_decay_time = decay_seconds(p[PO32_PARAM_NENV_DCY]);
    voice->noise_attack_growth = attack_growth(period, voice->noise_attack_time);
    voice->noise_decay_factor = decay_factor(period, voice->noise_decay_time);
    voice->lin_attack = TWO_THIRDS * voice->noise_attack_time;
    voice->lin_decay = TWO_THIRDS * voice->noise_decay_time;
    voice->lin_attack_inverse = voice->lin_attack == 0.0f ? 0.0f : 1.0f / voice->lin_attack;
    voice->lin_decay_inverse = 1.0f / voice->lin_decay;

    /* Pitch modulation: +-96 semitones in Decay mode, +-48 otherwise, scaled by velocity. */
    float semitones = (p[PO32_PARAM_MOD_AMT] - 0.5f) * (voice->mod_is_decay ? 192.0f : 96.0f);
    voice->mod_depth =
        semitones * synth_velocity_gain(velocity, p[PO32_PARAM_MOD_VEL]) * 0.083333336f;
    voice->pitch_mod_active = voice->mod_depth != 0.0f;
    modulation_rates(voice, p[PO32_PARAM_MOD_RATE]);

    design_noise_filter(&voice->noise_filter, filter, voice->rate, p[PO32_PARAM_NFIL_FRQ],
                        p[PO32_PARAM_NFIL_Q]);
    voice->eq_active = design_equaliser(&voice->equaliser, voice->rate, p[PO32_PARAM_EQ_FREQ],
                                        p[PO32_PARAM_EQ_GAIN]);
    voice->output_gain = output_gain(p[PO32_PARAM_LEVEL]);

    /* Mix: 0 is oscillator only, 1 noise only, 0.5 both at unity; 25 dB taper towards an end. */
    float balance = 2.0f * p[PO32_PARAM_MIX] - 1.0f;
    voice->osc_mix_gain =
        balance < 0.0f ? 1.0f : (1.0f - balance) * po32_pow10(-25.0f * balance / 20.0f);
    voice->noise_mix_gain =
        balance >= 0.0f ? 1.0f : (1.0f + balance) * po32_pow10(25.0f * balance / 20.0f);

    voice->osc_velocity_gain = synth_velocity_gain(velocity, p[PO32_PARAM_OSC_VEL]);
    voice->noise_velocity_gain = synth_velocity_gain(velocity, p[PO32_PARAM_N_VEL]);
    voice->dist_amount = p[PO32_PARAM_DIST_AMT];
    mod_envelope(voice, p[PO32_PARAM_NENV_DCY]);

    po32_synth_voice_reset(voice);
}

void po32_synth_voice_reset(po32_synth_voice *voice) {
    if (voice == NULL) return;
    voice->position = 0;
    voice->phase = 0.0f;
    voice->mod_noise_value = 0.0f;
    voice->noise_state = NOISE_SEED;
    if (!voice->mod_is_decay && !voice->mod_is_sine) {
        /* Noise modulation starts from the generator's first sample (-0.7841243), not from 0. */
        voice->mod_noise_value = po32_synth_noise_next(&voice->noise_state);
    }
    voice->noise_filter.s1 = voice->noise_filter.s2 = 0.0f;
    voice->equaliser.s1 = voice->equaliser.s2 = 0.0f;
    voice->osc_env = 0.001f;
    voice->osc_decay_started = 0;
    voice->noise_env = 0.001f;
    voice->noise_decay_started = 0;
    voice->mod_decay = 1.0f;
    voice->mod_sine = 0.0f;
    voice->mod_cosine = 1.0f;
}
