/*
** PO-32 payload codecs: patch, pattern, state, knob and marker records to and from the bytes
** between a packet's header and its check value. Multi-byte numbers are little-endian.
*/
#include "po/po32_payload.h"

#include <math.h>
#include <string.h>

/* Patch byte 0 carries the side in its high nibble. */
#define SIDE0_CODE 0x10u
#define SIDE1_CODE 0x20u
/* Shares the high nibble with the side codes, so decode_patch refuses a marker's first byte. */
#define MARKER_CODE 0x30u

/* Pattern payload layout: per lane a block of 48 bytes (16 trigger bytes, 16 morph pairs). */
#define PATTERN_LANE_BLOCK 48
/* Byte 0 holds the pattern number, so lane 0's block starts at 1 and lane 2's at 1 + 2 * 48 = 97. */
#define PATTERN_TRIGGERS_AT 1
#define PATTERN_MORPH_AT 17
/* Four lane blocks end here: 1 + 4 * 48 = 193. */
#define PATTERN_EXTRA_AT 193
#define PATTERN_ACCENT_AT 209

/* State payload layout. */
#define STATE_TEMPO_AT 32
#define STATE_SWING_AT 33
#define STATE_CHAIN_LENGTH_AT 34
/* The chain comes last because its length varies; the byte before it says how many entries follow. */
#define STATE_CHAIN_AT 35

/* A trigger byte holds the fill rate in bits 0-3, the instrument's group of four in bits 4-5, a
   bit that must be clear in bit 6 and the accent in bit 7. */
#define TRIGGER_FILL_MASK 0x0Fu
#define TRIGGER_RESERVED_BIT 0x40u
#define TRIGGER_ACCENT_BIT 0x80u

/* Instruments count from 1. In a pattern 0 marks an empty slot, so code that allows empty slots
   must test for 0 before calling this. */
static int valid_instrument(unsigned instrument) {
    return instrument >= 1 && instrument <= 16;
}

/* Maps 0..1 onto the full 16-bit range, rounding to nearest: 0.5 becomes 32767.5 + 0.5 = 32768.
   Values outside the range are held at its ends. */
uint16_t po32_param_encode(float value) {
    /* Written so that NaN fails the first test and lands on 0. */
    if (!(value >= 0.0f))
        return 0;
    /* Must precede the cast, since converting a float too large for uint16_t is undefined. Exactly
       1.0 passes through and truncates from 65535.5 to 65535. */
    if (value > 1.0f)
        return 0xFFFFu;
    return (uint16_t)(value * 65535.0f + 0.5f);
}

/* Dividing by 65535 rather than 65536 makes the top code come back as exactly 1.0. */
float po32_param_decode(uint16_t code) {
    return (float)code / 65535.0f;
}

/* A value of 1 is below the smallest that po32_morph_pair_value accepts, so default pairs read
   back as carrying no morph. */
void po32_morph_pairs_default(po32_morph_pair *pairs, size_t count) {
    if (pairs == NULL)
        return;
    for (size_t i = 0; i < count; i++) {
        pairs[i].flag = PO32_MORPH_FLAG;
        pairs[i].value = 1;
    }
}

/* Stores 0..1 as 1..255: 0.5 becomes 127 + 1 = 128, which po32_morph_pair_value turns back into
   127 / 254 = 0.5. NaN fails both comparisons and is treated as 0. A morph of 0 gives value 1, the
   same pair as the default. */
po32_morph_pair po32_morph_pair_from_value(float morph) {
    float clamped = morph > 1.0f ? 1.0f : (morph >= 0.0f ? morph : 0.0f);
    po32_morph_pair pair = {PO32_MORPH_FLAG, (uint8_t)(roundf(clamped * 254.0f) + 1.0f)};
    return pair;
}

/* Returns 1 when the pair carries a morph, otherwise 0 with *morph left as it was. A NULL morph
   asks only whether there is one. */
int32_t po32_morph_pair_value(po32_morph_pair pair, float *morph) {
    if ((pair.flag & PO32_MORPH_FLAG) == 0 || pair.value < 2)
        return 0;
    if (morph != NULL)
        *morph = (float)(pair.value - 1) / 254.0f;
    return 1;
}

/* Zeroed triggers have instrument 0, so a fresh pattern has only empty slots and no accents. */
void po32_pattern_init(po32_pattern *pattern, uint8_t number) {
    if (pattern == NULL)
        return;
    memset(pattern, 0, sizeof *pattern);
    pattern->pattern_number = number;
}

/* Instruments take the lanes in turn: with four lanes, instruments 3, 7, 11 and 15 all belong to
   lane 2. Two instruments of the same lane therefore cannot sound on the same step of one pattern. */
int32_t po32_pattern_trigger_lane(uint8_t instrument, int32_t *lane) {
    if (lane == NULL)
        return PO32_ERR_INVALID;
    if (!valid_instrument(instrument))
        return PO32_ERR_RANGE;
    *lane = (instrument - 1) % PO32_LANE_COUNT;
    return PO32_OK;
}

/* Overwrites whatever the slot held and resets its morph pair to the default, so a morph for this
   step has to be set after this call. All checks come first, so a failure changes nothing. */
int32_t po32_pattern_set_trigger(po32_pattern *pattern, int32_t step, uint8_t instrument,
                                 uint8_t fill_rate) {
    if (pattern == NULL)
        return PO32_ERR_INVALID;
    /* A fill rate of 0 is refused because a trigger byte with no fill bits decodes as an empty
       slot. */
    if (step < 0 || step >= PO32_STEP_COUNT || fill_rate < 1 || fill_rate > 15) {
        return PO32_ERR_RANGE;
    }
    int32_t lane = 0;
    int32_t status = po32_pattern_trigger_lane(instrument, &lane);
    if (status != PO32_OK)
        return status;

    int slot = lane * PO32_STEP_COUNT + step;
    pattern->triggers[slot].instrument = instrument;
    pattern->triggers[slot].fill_rate = fill_rate;
    /* An accent belongs to the whole step. Taking it from the mask here, while
       po32_pattern_set_accent updates triggers already placed, lets the two calls come in either
       order. */
    pattern->triggers[slot].accent = (pattern->accent_mask >> step) & 1u;
    po32_morph_pairs_default(&pattern->morph[slot], 1);
    return PO32_OK;
}

int32_t po32_pattern_set_accent(po32_pattern *pattern, int32_t step, int32_t on) {
    if (pattern == NULL)
        return PO32_ERR_INVALID;
    if (step < 0 || step >= PO32_STEP_COUNT)
        return PO32_ERR_RANGE;
    uint16_t bit = (uint16_t)(1u << step);
    pattern->accent_mask =
        on ? (uint16_t)(pattern->accent_mask | bit) : (uint16_t)(pattern->accent_mask & ~bit);
    /* Copies the new setting to the step's triggers in every lane, since the encoder takes each
       trigger's accent from the trigger and not from the mask. Empty slots stay all zero. */
    for (int lane = 0; lane < PO32_LANE_COUNT; lane++) {
        po32_trigger *trigger = &pattern->triggers[lane * PO32_STEP_COUNT + step];
        if (trigger->instrument != 0)
            trigger->accent = on ? 1 : 0;
    }
    return PO32_OK;
}

/* Packs one slot into a byte without its lane, which the reader must know from the byte's
   position. Instrument 7 with fill 3 and an accent gives group (7 - 1) >> 2 = 1, so 0x10 | 0x03 |
   0x80 = 0x93. */
int32_t po32_pattern_trigger_encode(uint8_t instrument, uint8_t fill_rate, int32_t accent,
                                    uint8_t *out) {
    if (out == NULL)
        return PO32_ERR_INVALID;
    /* An empty slot is a zero byte whatever its fill rate and accent say, so this precedes the
       range checks. */
    if (instrument == 0) {
        *out = 0;
        return PO32_OK;
    }
    if (!valid_instrument(instrument) || fill_rate < 1 || fill_rate > 15)
        return PO32_ERR_RANGE;
    unsigned byte = fill_rate | (((instrument - 1u) >> 2) << 4);
    if (accent)
        byte |= TRIGGER_ACCENT_BIT;
    *out = (uint8_t)byte;
    return PO32_OK;
}

/* Reverses po32_pattern_trigger_encode with the lane supplied by the caller: 0x93 in lane 2 gives
   instrument 2 + 4 * 1 + 1 = 7, fill 3, accent 1. Any output pointer may be NULL; the others are
   written even on failure, as zeros. */
int32_t po32_pattern_trigger_decode(int32_t lane, uint8_t byte, uint8_t *instrument,
                                    uint8_t *fill_rate, int32_t *accent) {
    uint8_t decoded_instrument = 0, decoded_fill = 0;
    int32_t decoded_accent = 0;
    int32_t status = PO32_OK;
    if (lane < 0 || lane >= PO32_LANE_COUNT || (byte & TRIGGER_RESERVED_BIT) != 0) {
        /* Without fill bits neither branch runs: the slot is reported empty with PO32_OK, even if
           group or accent bits are set. */
        status = PO32_ERR_RANGE;
    } else if ((byte & TRIGGER_FILL_MASK) != 0) {
        decoded_instrument = (uint8_t)(lane + 4 * ((byte >> 4) & 3u) + 1);
        decoded_fill = byte & TRIGGER_FILL_MASK;
        decoded_accent = (byte & TRIGGER_ACCENT_BIT) ? 1 : 0;
    }
    if (instrument != NULL)
        *instrument = decoded_instrument;
    if (fill_rate != NULL)
        *fill_rate = decoded_fill;
    if (accent != NULL)
        *accent = decoded_accent;
    return status;
}

/* ---- encoders: each fills out->payload and out->length; *out is already cleared ---- */

static int32_t encode_patch(const po32_patch *patch, po32_packet *out) {
    if (!valid_instrument(patch->instrument))
        return PO32_ERR_RANGE;
    if (patch->side != 0 && patch->side != 1)
        return PO32_ERR_RANGE;
    uint8_t *p = out->payload;
    /* The low nibble holds the instrument less one, so 16 fits: instrument 5 on side 0 gives 0x14. */
    p[0] = (uint8_t)((patch->instrument - 1u) | (patch->side == 0 ? SIDE0_CODE : SIDE1_CODE));
    for (int k = 0; k < PO32_PARAM_COUNT; k++) {
        uint16_t code = po32_param_encode(patch->params.values[k]);
        p[1 + 2 * k] = (uint8_t)(code & 0xFFu);
        p[2 + 2 * k] = (uint8_t)(code >> 8);
    }
    out->length = PO32_PATCH_PAYLOAD_SIZE;
    return PO32_OK;
}

static int32_t encode_pattern(const po32_pattern *pattern, po32_packet *out) {
    uint8_t *p = out->payload;
    p[0] = pattern->pattern_number;
    for (int lane = 0; lane < PO32_LANE_COUNT; lane++) {
        for (int step = 0; step < PO32_STEP_COUNT; step++) {
            int slot = lane * PO32_STEP_COUNT + step;
            const po32_trigger *trigger = &pattern->triggers[slot];
            /* The byte names only the instrument's group of four; the lane is its position.
            ** An instrument outside the slot's lane would come back as another one. */
            if (trigger->instrument != 0 && valid_instrument(trigger->instrument) &&
                (trigger->instrument - 1) % PO32_LANE_COUNT != lane) {
                return PO32_ERR_RANGE;
            }
            /* An instrument above 16 skips the lane test above and is refused here. */
            int32_t status = po32_pattern_trigger_encode(
                trigger->instrument, trigger->fill_rate, trigger->accent,
                &p[PATTERN_TRIGGERS_AT + PATTERN_LANE_BLOCK * lane + step]);
            if (status != PO32_OK)
                return status;
            int morph_at = PATTERN_MORPH_AT + PATTERN_LANE_BLOCK * lane + 2 * step;
            p[morph_at] = pattern->morph[slot].flag;
            p[morph_at + 1] = pattern->morph[slot].value;
        }
    }
    memcpy(&p[PATTERN_EXTRA_AT], pattern->extra, PO32_PATTERN_EXTRA_SIZE);
    /* Bit n of the mask is step n, so the low byte covers steps 0-7 and the high byte steps 8-15. */
    p[PATTERN_ACCENT_AT] = (uint8_t)(pattern->accent_mask & 0xFFu);
    p[PATTERN_ACCENT_AT + 1] = (uint8_t)(pattern->accent_mask >> 8);
    out->length = PO32_PATTERN_PAYLOAD_SIZE;
    return PO32_OK;
}

static int32_t encode_state(const po32_state *state, po32_packet *out) {
    /* Bounds the memcpy below, which trusts chain_length for its size. */
    if (state->chain_length > PO32_CHAIN_MAX)
        return PO32_ERR_RANGE;
    uint8_t *p = out->payload;
    for (int i = 0; i < PO32_INSTRUMENT_COUNT; i++) {
        p[2 * i] = state->morph[i].flag;
        p[2 * i + 1] = state->morph[i].value;
    }
    p[STATE_TEMPO_AT] = state->tempo;
    p[STATE_SWING_AT] = state->swing;
    p[STATE_CHAIN_LENGTH_AT] = state->chain_length;
    memcpy(&p[STATE_CHAIN_AT], state->chain, state->chain_length);
    /* Only the used chain entries are sent, so the payload length depends on the record. */
    out->length = (uint64_t)PO32_STATE_PAYLOAD_MIN + state->chain_length;
    return PO32_OK;
}

static int32_t encode_knob(const po32_knob *knob, po32_packet *out) {
    if (knob->kind != PO32_KNOB_PITCH && knob->kind != PO32_KNOB_MORPH)
        return PO32_ERR_INVALID;
    if (!valid_instrument(knob->instrument))
        return PO32_ERR_RANGE;
    /* The kind goes above the instrument nibble; decode_knob reads back only its lowest bit. */
    out->payload[0] = (uint8_t)((knob->instrument - 1u) | ((unsigned)knob->kind << 4));
    out->payload[1] = knob->value;
    out->length = PO32_KNOB_PAYLOAD_SIZE;
    return PO32_OK;
}

static int32_t encode_marker(const po32_marker *marker, po32_packet *out) {
    if (!valid_instrument(marker->instrument))
        return PO32_ERR_RANGE;
    out->payload[0] = (uint8_t)((marker->instrument - 1u) | MARKER_CODE);
    out->length = PO32_MARKER_PAYLOAD_SIZE;
    return PO32_OK;
}

/* The tag alone decides how record is read, so it must point to the struct belonging to that tag.
   Clearing the packet first leaves the payload zero beyond what the encoder writes. */
int32_t po32_packet_encode(uint16_t tag, const void *record, po32_packet *out) {
    if (record == NULL || out == NULL)
        return PO32_ERR_INVALID;
    memset(out, 0, sizeof *out);
    out->tag = tag;
    int32_t status;
    switch (tag) {
    case PO32_TAG_PATCH:
        status = encode_patch(record, out);
        break;
    case PO32_TAG_PATTERN:
        status = encode_pattern(record, out);
        break;
    case PO32_TAG_STATE:
        status = encode_state(record, out);
        break;
    case PO32_TAG_KNOB:
        status = encode_knob(record, out);
        break;
    case PO32_TAG_MARKER:
        status = encode_marker(record, out);
        break;
    default:
        status = PO32_ERR_INVALID;
        break;
    }
    /* Leave no half-built payload behind a failure. */
    if (status != PO32_OK)
        memset(out, 0, sizeof *out);
    return status;
}

/* ---- decoders: the length has been checked against each record's minimum ---- */

static int32_t decode_patch(const uint8_t *p, po32_patch *patch) {
    unsigned side_code = p[0] & 0xF0u;
    if (side_code != SIDE0_CODE && side_code != SIDE1_CODE)
        return PO32_ERR_FRAME;
    patch->instrument = (uint8_t)((p[0] & 0x0Fu) + 1);
    patch->side = side_code == SIDE0_CODE ? 0 : 1;
    for (int k = 0; k < PO32_PARAM_COUNT; k++) {
        patch->params.values[k] = po32_param_decode((uint16_t)(p[1 + 2 * k] | (p[2 + 2 * k] << 8)));
    }
    return PO32_OK;
}

/* A bad trigger byte does not fail the pattern: the decoder's status is dropped and the remaining
   slots are still read. */
static int32_t decode_pattern(const uint8_t *p, po32_pattern *pattern) {
    po32_pattern_init(pattern, p[0]);
    for (int lane = 0; lane < PO32_LANE_COUNT; lane++) {
        for (int step = 0; step < PO32_STEP_COUNT; step++) {
            int slot = lane * PO32_STEP_COUNT + step;
            po32_trigger *trigger = &pattern->triggers[slot];
            /* An undecodable byte leaves its slot empty (the decoder says so itself). */
            po32_pattern_trigger_decode(
                lane, p[PATTERN_TRIGGERS_AT + PATTERN_LANE_BLOCK * lane + step],
                &trigger->instrument, &trigger->fill_rate, &trigger->accent);
            int morph_at = PATTERN_MORPH_AT + PATTERN_LANE_BLOCK * lane + 2 * step;
            pattern->morph[slot].flag = p[morph_at];
            pattern->morph[slot].value = p[morph_at + 1];
        }
    }
    memcpy(pattern->extra, &p[PATTERN_EXTRA_AT], PO32_PATTERN_EXTRA_SIZE);
    /* The mask is taken as sent, separately from the accent bits already read from the trigger
       bytes. */
    pattern->accent_mask = (uint16_t)(p[PATTERN_ACCENT_AT] | (p[PATTERN_ACCENT_AT + 1] << 8));
    return PO32_OK;
}

static int32_t decode_state(const uint8_t *p, size_t length, po32_state *state) {
    uint8_t chain_length = p[STATE_CHAIN_LENGTH_AT];
    /* The caller has checked only the fixed part; the full length is known once the count byte is
       read. Both tests precede the memset, so a refused payload leaves *state unchanged. */
    if (chain_length > PO32_CHAIN_MAX || length < (size_t)PO32_STATE_PAYLOAD_MIN + chain_length) {
        return PO32_ERR_FRAME;
    }
    memset(state, 0, sizeof *state);
    for (int i = 0; i < PO32_INSTRUMENT_COUNT; i++) {
        state->morph[i].flag = p[2 * i];
        state->morph[i].value = p[2 * i + 1];
    }
    state->tempo = p[STATE_TEMPO_AT];
    state->swing = p[STATE_SWING_AT];
    state->chain_length = chain_length;
    memcpy(state->chain, &p[STATE_CHAIN_AT], chain_length);
    return PO32_OK;
}

static int32_t decode_knob(const uint8_t *p, po32_knob *knob) {
    knob->instrument = (uint8_t)((p[0] & 0x0Fu) + 1);
    /* Looks at bit 4 alone and ignores the three bits above it. */
    knob->kind = (p[0] >> 4) & 1;
    knob->value = p[1];
    return PO32_OK;
}

/* The high nibble is not compared with MARKER_CODE; the packet's tag has already chosen this
   decoder. */
static int32_t decode_marker(const uint8_t *p, po32_marker *marker) {
    marker->instrument = (uint8_t)((p[0] & 0x0Fu) + 1);
    return PO32_OK;
}

/* As in po32_packet_encode, out must point to the record type the tag names. Payloads longer than
   needed are accepted and the surplus is ignored. */
int32_t po32_packet_decode(uint16_t tag, const uint8_t *payload, size_t length, void *out) {
    if (payload == NULL || out == NULL)
        return PO32_ERR_INVALID;
    size_t needed;
    switch (tag) {
    case PO32_TAG_PATCH:
        needed = PO32_PATCH_PAYLOAD_SIZE;
        break;
    case PO32_TAG_PATTERN:
        needed = PO32_PATTERN_PAYLOAD_SIZE;
        break;
    case PO32_TAG_STATE:
        needed = PO32_STATE_PAYLOAD_MIN;
        break;
    case PO32_TAG_KNOB:
        needed = PO32_KNOB_PAYLOAD_SIZE;
        break;
    case PO32_TAG_MARKER:
        needed = PO32_MARKER_PAYLOAD_SIZE;
        break;
    default:
        return PO32_ERR_INVALID;
    }
    /* The decoders index the payload without checks of their own for the fixed part, so this must
       come before the dispatch. */
    if (length < needed)
        return PO32_ERR_FRAME;
    switch (tag) {
    case PO32_TAG_PATCH:
        return decode_patch(payload, out);
    case PO32_TAG_PATTERN:
        return decode_pattern(payload, out);
    case PO32_TAG_STATE:
        return decode_state(payload, length, out);
    case PO32_TAG_KNOB:
        return decode_knob(payload, out);
    /* Only PO32_TAG_MARKER can reach this, as the first switch has already returned for unknown
       tags. */
    default:
        return decode_marker(payload, out);
    }
}
