/*
** Microtonic drum preset reader. Line grammar, number syntax, unit conversions and the key
** table; see po32_patch_import.h for the contract.
*/
#include "po/po32_patch_import.h"

#include "po/po32_fastmath.h"
#include "po/po_core.h"

#include <float.h>
#include <stddef.h>
#include <string.h>

/* A byte range [begin, end) of the input; never NUL-terminated. */
typedef struct text_span {
    const char *begin;
    const char *end;
} text_span;

enum mod_mode { MOD_NONE, MOD_DECAY, MOD_SINE, MOD_NOISE };
enum nenv_mode { NENV_NONE, NENV_EXP, NENV_LIN, NENV_MOD };

/* What one line leaves behind for the next: the modes the later keys depend on. */
typedef struct parser_state {
    enum mod_mode mod;
    enum nenv_mode nenv;
} parser_state;

/* ---- text ---------------------------------------------------------------------------------- */

static int is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
static int is_digit(char c) { return c >= '0' && c <= '9'; }

static text_span strip_spaces(const char *begin, const char *end) {
    while (begin < end && is_space(*begin)) begin++;
    while (end > begin && is_space(end[-1])) end--;
    return (text_span){begin, end};
}

/*
** Trims a line, key or value: whitespace at both ends, then one trailing comma with the
** whitespace before it, then a pair of enclosing double quotes with the whitespace inside them.
** So `OscWave: "Sine",` reads as key OscWave, value Sine.
*/
static text_span po32_patch_import_trim(const char *begin, const char *end) {
    text_span s = strip_spaces(begin, end);
    if (s.end > s.begin && s.end[-1] == ',') s = strip_spaces(s.begin, s.end - 1);
    if (s.end - s.begin >= 2 && s.begin[0] == '"' && s.end[-1] == '"') {
        s = strip_spaces(s.begin + 1, s.end - 1);
    }
    return s;
}

/* Exact, case-sensitive comparison with a whole NUL-terminated name. */
static int po32_patch_import_key_equals(const char *begin, const char *end, const char *name) {
    size_t length = strlen(name);
    return (size_t)(end - begin) == length && memcmp(begin, name, length) == 0;
}

/* Case-sensitive prefix test; an empty prefix matches. */
static int po32_patch_import_starts_with(const char *begin, const char *end, const char *prefix) {
    size_t length = strlen(prefix);
    return (size_t)(end - begin) >= length && memcmp(begin, prefix, length) == 0;
}

static char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

/* Prefix test folding ASCII A-Z to a-z on both sides. */
static int po32_patch_import_starts_with_nocase(const char *begin, const char *end,
                                                const char *prefix) {
    size_t length = strlen(prefix);
    if ((size_t)(end - begin) < length) return 0;
    for (size_t i = 0; i < length; i++) {
        if (fold_ascii(begin[i]) != fold_ascii(prefix[i])) return 0;
    }
    return 1;
}

static int contains(const char *begin, const char *end, const char *needle) {
    for (const char *p = begin; p < end; p++) {
        if (po32_patch_import_starts_with(p, end, needle)) return 1;
    }
    return 0;
}

/* ---- numbers ------------------------------------------------------------------------------- */

static int is_number_char(char c) {
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

/* Values beyond the float range are held at the largest float: nothing stored may be infinite. */
static float limit_finite(float value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return value;
}

/* Scales a mantissa by 10^exponent the way the device's importer does, in single precision. */
static float scale_by_power_of_ten(float value, int exponent, int negative_exponent,
                                   int nonzero_digit) {
    if (!negative_exponent) {
        if (exponent >= 39) return nonzero_digit ? FLT_MAX : 0.0f;
        return value * po32_pow10((float)exponent);
    }
    if (exponent >= 46) return 0.0f;
    if (exponent >= 39) return value / 9.999955e37f / po32_pow10((float)(exponent - 38));
    return value / po32_pow10((float)exponent);
}

/*
** Reads the number at the start of a value: the longest leading run of digits, signs, points
** and exponent letters (at most 63 of them), parsed as an optional sign, digits with an
** optional fraction (".5" is fine; a point without a digit after it ends the number) and an
** optional exponent. Whatever follows the number (a unit, a second number) is ignored.
** Returns 0 with *out set, or PO32_MTDRUM_PARSE_FAILED when there is no digit.
*/
static int32_t po32_patch_import_parse_leading_float(const char *begin, const char *end,
                                                     float *out) {
    text_span s = po32_patch_import_trim(begin, end);
    const char *run_end = s.begin;
    while (run_end < s.end && is_number_char(*run_end)) run_end++;
    if (run_end == s.begin || run_end - s.begin > 63) return PO32_MTDRUM_PARSE_FAILED;

    const char *p = s.begin;
    int negative = 0;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    float value = 0.0f;
    int digits = 0;
    int nonzero_digit = 0;
    for (; p < run_end && is_digit(*p); p++, digits++) {
        value = value * 10.0f + (float)(*p - '0');
        nonzero_digit |= *p != '0';
    }
    if (p + 1 < run_end && *p == '.' && is_digit(p[1])) {
        float place = 1.0f;
        for (p++; p < run_end && is_digit(*p); p++, digits++) {
            place *= 10.0f;
            value += (float)(*p - '0') / place;
            nonzero_digit |= *p != '0';
        }
    }
    if (digits == 0) return PO32_MTDRUM_PARSE_FAILED;
    value = limit_finite(value);

    if (p < run_end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        int negative_exponent = 0;
        if (q < run_end && (*q == '+' || *q == '-')) negative_exponent = *q++ == '-';
        if (q < run_end && is_digit(*q)) {
            int exponent = 0;
            for (; q < run_end && is_digit(*q); q++) {
                exponent = exponent * 10 + (*q - '0');
                if (exponent > 100) exponent = 100;
            }
            value = limit_finite(
                scale_by_power_of_ten(value, exponent, negative_exponent, nonzero_digit));
        }
    }
    *out = negative ? -value : value;
    return 0;
}

/* ---- conversions --------------------------------------------------------------------------- */

static float clamp_unit(float value) {
    if (value > 1.0f) return 1.0f;
    return value > 0.0f ? value : 0.0f;
}

/*
** Bisection for the p in [low, high] where an increasing mapping reaches `target`: `steps`
** halvings, keeping the upper half whenever the mapping at the midpoint is below the target;
** the answer is the midpoint of the last interval.
*/
static float bisect(float (*mapping)(float), float target, float low, float high, int steps) {
    for (int step = 0; step < steps; step++) {
        float middle = (low + high) * 0.5f;
        if (mapping(middle) < target) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return (low + high) * 0.5f;
}

/* The voice's mappings from a parameter to a physical quantity, as the bisections see them. */
static float attack_seconds_at(float p) { return p * po32_pow10((12.0f * p - 7.0f) / 5.0f); }
static float decay_rate_at(float p) { return 100.0f * p * po32_pow10(2.494301f * (p - 1.0f)); }
static float sine_rate_at(float p) { return 2000.0f * p * po32_pow10(3.5f * (p - 1.0f)); }
static float noise_rate_at(float p) { return 20000.0f * p * po32_pow10(4.0f * (p - 1.0f)); }
static float level_db_at(float p) { return 60.0f * p - 49.0f - 1.0f / p; }

/* Inverse of 20 x 1000^p Hz. */
static float po32_patch_import_hz_to_param(float hz) {
    float ratio = hz / 20.0f;
    if (ratio <= 0.0f) return 0.0f;
    return clamp_unit(po32_fast_log2(ratio) * 0.6931472f / 6.9077554f);
}

/*
** Attack in ms: p x 10^(2.4 p - 1.4) seconds, which is twice the voice's own attack time for
** the same p, solved by 32 halvings.
*/
static float po32_patch_import_attack_ms_to_param(float ms) {
    if (ms <= 0.0f) return 0.0f;
    return bisect(attack_seconds_at, ms / 1000.0f, 0.0f, 1.0f, 32);
}

/* Inverse of 0.01 x 1000^p seconds. */
static float po32_patch_import_decay_ms_to_param(float ms) {
    if (ms <= 0.0f) return 0.0f;
    float log10_seconds = po32_fast_log2(ms / 1000.0f) * 0.30103f;
    return clamp_unit((log10_seconds + 2.0f) / 3.0f);
}

/* ---- values of the keys -------------------------------------------------------------------- */

/* Reads one value into *result; returns 0 or PO32_MTDRUM_PARSE_FAILED. */
typedef int32_t (*value_reader)(text_span value, parser_state *state, float *result);

/* Index of the first choice the value starts with (case-sensitive), or -1. */
static int choose(text_span value, const char *const choices[3]) {
    for (int i = 0; i < 3; i++) {
        if (po32_patch_import_starts_with(value.begin, value.end, choices[i])) return i;
    }
    return -1;
}

/* The three choices of a mode key sit at 0, 0.5 and 1. */
static int32_t read_choice(text_span value, const char *const choices[3], float *result,
                           int *chosen) {
    *chosen = choose(value, choices);
    if (*chosen < 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = 0.5f * (float)*chosen;
    return 0;
}

static int32_t read_osc_wave(text_span value, parser_state *state, float *result) {
    static const char *const waves[3] = {"Sine", "Triangle", "Saw"};
    int chosen;
    (void)state;
    return read_choice(value, waves, result, &chosen);
}

static int32_t read_filter_mode(text_span value, parser_state *state, float *result) {
    static const char *const filters[3] = {"LP", "BP", "HP"};
    int chosen;
    (void)state;
    return read_choice(value, filters, result, &chosen);
}

static int32_t read_mod_mode(text_span value, parser_state *state, float *result) {
    static const char *const modes[3] = {"Decay", "Sine", "Noise"};
    int chosen;
    if (read_choice(value, modes, result, &chosen) != 0) return PO32_MTDRUM_PARSE_FAILED;
    state->mod = (enum mod_mode)(MOD_DECAY + chosen);
    return 0;
}

static int32_t read_nenv_mode(text_span value, parser_state *state, float *result) {
    static const char *const modes[3] = {"Exp", "Lin", "Mod"};
    int chosen;
    if (read_choice(value, modes, result, &chosen) != 0) return PO32_MTDRUM_PARSE_FAILED;
    state->nenv = (enum nenv_mode)(NENV_EXP + chosen);
    return 0;
}

/* A number; with `positive` set, zero and negative values are refused too. */
static int32_t read_number(text_span value, int positive, float *number) {
    if (po32_patch_import_parse_leading_float(value.begin, value.end, number) != 0 ||
        (positive && *number <= 0.0f)) {
        return PO32_MTDRUM_PARSE_FAILED;
    }
    return 0;
}

static int32_t read_frequency(text_span value, parser_state *state, float *result) {
    float hz;
    (void)state;
    if (read_number(value, 1, &hz) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = po32_patch_import_hz_to_param(hz);
    return 0;
}

static int32_t read_osc_attack(text_span value, parser_state *state, float *result) {
    float ms;
    (void)state;
    if (read_number(value, 0, &ms) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = po32_patch_import_attack_ms_to_param(ms);
    return 0;
}

static int32_t read_osc_decay(text_span value, parser_state *state, float *result) {
    float ms;
    (void)state;
    if (read_number(value, 1, &ms) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = po32_patch_import_decay_ms_to_param(ms);
    return 0;
}

/* The Lin noise envelope runs over two thirds of the stored times, so its times read 1.5x. */
static float lin_scaled(const parser_state *state, float ms) {
    return state->nenv == NENV_LIN ? ms * 1.5f : ms;
}

static int32_t read_noise_attack(text_span value, parser_state *state, float *result) {
    float ms;
    if (read_number(value, 0, &ms) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = po32_patch_import_attack_ms_to_param(lin_scaled(state, ms));
    return 0;
}

static int32_t read_noise_decay(text_span value, parser_state *state, float *result) {
    float ms;
    if (read_number(value, 1, &ms) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = po32_patch_import_decay_ms_to_param(lin_scaled(state, ms));
    return 0;
}

/*
** Modulation rate: a time in ms (the Decay mode's sweep length) when the value says "ms" or
** the mode is Decay; otherwise a frequency in Hz of the Sine mode, or of the Noise mode when
** the mode is Noise or not yet known.
*/
static int32_t read_mod_rate(text_span value, parser_state *state, float *result) {
    float number;
    if (contains(value.begin, value.end, "ms") || state->mod == MOD_DECAY) {
        if (po32_patch_import_starts_with_nocase(value.begin, value.end, "inf")) {
            *result = 0.0f;
            return 0;
        }
        if (read_number(value, 1, &number) != 0) return PO32_MTDRUM_PARSE_FAILED;
        float rate = 1000.0f / number;
        *result = rate >= 100.0f ? 1.0f : bisect(decay_rate_at, rate, 0.0f, 1.0f, 40);
        return 0;
    }
    if (read_number(value, 0, &number) != 0) return PO32_MTDRUM_PARSE_FAILED;
    if (state->mod == MOD_SINE) {
        *result = number <= 0.0f      ? 0.0f
                  : number >= 2000.0f ? 1.0f
                                      : bisect(sine_rate_at, number, 0.0f, 1.0f, 40);
        return 0;
    }
    if (number < 0.0f) return PO32_MTDRUM_PARSE_FAILED;
    *result = number == 0.0f       ? 0.0f
              : number >= 20000.0f ? 1.0f
                                   : bisect(noise_rate_at, number, 0.0f, 1.0f, 40);
    return 0;
}

/* Semitones: +-96 in Decay mode (and before any mode), +-48 in Sine and Noise. */
static int32_t read_mod_amount(text_span value, parser_state *state, float *result) {
    float semitones;
    if (read_number(value, 0, &semitones) != 0) return PO32_MTDRUM_PARSE_FAILED;
    int narrow = state->mod == MOD_SINE || state->mod == MOD_NOISE;
    *result = narrow ? semitones / 96.0f + 0.5f : semitones / 192.0f + 0.5f;
    return 0;
}

/* Filter Q 0.1 to 10000 on a base-100000 scale. */
static int32_t read_filter_q(text_span value, parser_state *state, float *result) {
    float q;
    (void)state;
    if (read_number(value, 1, &q) != 0) return PO32_MTDRUM_PARSE_FAILED;
    float ratio = q / 0.1f;
    *result = ratio <= 0.0f ? 0.0f : po32_fast_log2(ratio) * 0.30103f / 5.0f;
    return 0;
}

/* Microtonic's mix is the oscillator's share in percent; the voice's runs towards the noise. */
static int32_t read_mix(text_span value, parser_state *state, float *result) {
    float percent;
    (void)state;
    if (read_number(value, 0, &percent) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = 1.0f - percent / 100.0f;
    return 0;
}

static int32_t read_percent(text_span value, parser_state *state, float *result) {
    float percent;
    (void)state;
    if (read_number(value, 0, &percent) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = percent / 100.0f;
    return 0;
}

/* Velocity sensitivity: Microtonic's 0..200 % onto 0..1. */
static int32_t read_velocity(text_span value, parser_state *state, float *result) {
    float percent;
    (void)state;
    if (read_number(value, 0, &percent) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = percent / 200.0f;
    return 0;
}

static int32_t read_eq_gain(text_span value, parser_state *state, float *result) {
    float db;
    (void)state;
    if (read_number(value, 0, &db) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = (40.0f + db) / 80.0f;
    return 0;
}

/* Output level in dB, or -inf; the voice's level curve is 60 p - 49 - 1/p dB. */
static int32_t read_level(text_span value, parser_state *state, float *result) {
    float db;
    (void)state;
    if (po32_patch_import_starts_with_nocase(value.begin, value.end, "-inf")) {
        *result = 0.0f;
        return 0;
    }
    if (read_number(value, 0, &db) != 0) return PO32_MTDRUM_PARSE_FAILED;
    *result = db <= -500.0f ? 0.0f : bisect(level_db_at, db, 0.0001f, 1.0f, 40);
    return 0;
}

/* ---- the key table ------------------------------------------------------------------------- */

typedef struct key_entry {
    const char *name;
    enum po32_param_index field;
    value_reader read;
} key_entry;

static const key_entry keys[] = {
    {"OscWave", PO32_PARAM_OSC_WAVE, read_osc_wave},
    {"OscFreq", PO32_PARAM_OSC_FREQ, read_frequency},
    {"OscAtk", PO32_PARAM_OSC_ATK, read_osc_attack},
    {"OscDcy", PO32_PARAM_OSC_DCY, read_osc_decay},
    {"ModMode", PO32_PARAM_MOD_MODE, read_mod_mode},
    {"ModRate", PO32_PARAM_MOD_RATE, read_mod_rate},
    {"ModAmt", PO32_PARAM_MOD_AMT, read_mod_amount},
    {"NFilMod", PO32_PARAM_NFIL_MOD, read_filter_mode},
    {"NFilFrq", PO32_PARAM_NFIL_FRQ, read_frequency},
    {"NFilQ", PO32_PARAM_NFIL_Q, read_filter_q},
    {"NEnvMod", PO32_PARAM_NENV_MOD, read_nenv_mode},
    {"NEnvAtk", PO32_PARAM_NENV_ATK, read_noise_attack},
    {"NEnvDcy", PO32_PARAM_NENV_DCY, read_noise_decay},
    {"Mix", PO32_PARAM_MIX, read_mix},
    {"DistAmt", PO32_PARAM_DIST_AMT, read_percent},
    {"EQFreq", PO32_PARAM_EQ_FREQ, read_frequency},
    {"EQGain", PO32_PARAM_EQ_GAIN, read_eq_gain},
    {"Level", PO32_PARAM_LEVEL, read_level},
    {"OscVel", PO32_PARAM_OSC_VEL, read_velocity},
    {"NVel", PO32_PARAM_N_VEL, read_velocity},
    {"ModVel", PO32_PARAM_MOD_VEL, read_velocity},
};

static const key_entry *find_key(text_span key) {
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++) {
        if (po32_patch_import_key_equals(key.begin, key.end, keys[i].name)) return &keys[i];
    }
    return NULL;
}

/*
** Handles one line. Returns 1 when it held a recognised key that was read, 0 when it was
** skipped, or PO32_MTDRUM_PARSE_FAILED.
*/
static int32_t parse_line(text_span line, parser_state *state, po32_patch_params *params) {
    line = po32_patch_import_trim(line.begin, line.end);
    const char *colon = memchr(line.begin, ':', (size_t)(line.end - line.begin));
    if (colon == NULL) return 0;
    const key_entry *entry = find_key(po32_patch_import_trim(line.begin, colon));
    if (entry == NULL) return 0;
    float result;
    if (entry->read(po32_patch_import_trim(colon + 1, line.end), state, &result) != 0) {
        return PO32_MTDRUM_PARSE_FAILED;
    }
    params->values[entry->field] = clamp_unit(result);
    return 1;
}

int32_t po32_patch_parse_mtdrum_text(const char *text, size_t length, po32_patch_params *params) {
    if (text == NULL || params == NULL) return PO_ERR_INVALID;
    po32_patch_params_zero(params);
    parser_state state = {MOD_NONE, NENV_NONE};
    int recognised = 0;
    const char *end = text + length;
    for (const char *line = text; line < end;) {
        const char *newline = memchr(line, '\n', (size_t)(end - line));
        const char *line_end = newline != NULL ? newline : end;
        int32_t status = parse_line((text_span){line, line_end}, &state, params);
        if (status < 0) {
            po32_patch_params_zero(params);
            return PO32_MTDRUM_PARSE_FAILED;
        }
        recognised += status;
        line = line_end + 1;
    }
    if (recognised == 0) {
        po32_patch_params_zero(params);
        return PO32_MTDRUM_PARSE_FAILED;
    }
    return 0;
}
