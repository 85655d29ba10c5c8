/*
** PO-32 payload codecs: the typed records a transfer carries and their packet payloads.
**
** The device has 16 instruments, numbered 1..16 everywhere in this interface, each with two
** sound ends (side 0 and side 1) between which its morph knob blends. Instruments play in four
** lanes, instrument n in lane (n - 1) mod 4, and a lane holds at most one trigger per step.
** Patterns are numbered 0..15 and have 16 steps, 0..15.
*/
#ifndef PO32_PAYLOAD_H
#define PO32_PAYLOAD_H

#include "po/po32_frame.h"
#include "po/po32_params.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO32_INSTRUMENT_COUNT 16
#define PO32_LANE_COUNT 4
#define PO32_STEP_COUNT 16
#define PO32_PATTERN_SLOTS (PO32_LANE_COUNT * PO32_STEP_COUNT)
#define PO32_PATTERN_EXTRA_SIZE 16
#define PO32_CHAIN_MAX 16

#define PO32_PATCH_PAYLOAD_SIZE 43
#define PO32_PATTERN_PAYLOAD_SIZE 211
#define PO32_STATE_PAYLOAD_MIN 35
#define PO32_KNOB_PAYLOAD_SIZE 2
#define PO32_MARKER_PAYLOAD_SIZE 1

#define PO32_MORPH_FLAG 0x80u /* flag byte of a morph pair; bit 7 marks a morph */
#define PO32_KNOB_PITCH 0
#define PO32_KNOB_MORPH 1

/*
** A morph pair: a flag byte and a value byte. (0x80, 1) means "no morph"; a morph m in 0..1 is
** sent as (0x80, round(m * 254) + 1), so the value runs from 1 to 255.
*/
typedef struct po32_morph_pair {
    uint8_t flag;
    uint8_t value;
} po32_morph_pair;

/* One sound end (tag PO32_TAG_PATCH). */
typedef struct po32_patch {
    uint8_t instrument; /* 1..16 */
    int32_t side;       /* 0 or 1 */
    po32_patch_params params;
} po32_patch;

/* One per-instrument knob value (tag PO32_TAG_KNOB). */
typedef struct po32_knob {
    uint8_t instrument; /* 1..16 */
    int32_t kind;       /* PO32_KNOB_PITCH or PO32_KNOB_MORPH */
    uint8_t value;
} po32_knob;

/* An instrument number alone (tag PO32_TAG_MARKER). */
typedef struct po32_marker {
    uint8_t instrument; /* 1..16 */
} po32_marker;

/* One trigger slot of a pattern. */
typedef struct po32_trigger {
    uint8_t instrument; /* 0 = empty slot */
    uint8_t fill_rate;  /* 1..15 when occupied */
    int32_t accent;     /* 0 or 1 */
} po32_trigger;

/* One pattern (tag PO32_TAG_PATTERN). Slots are lane-major: slot = lane * 16 + step. */
typedef struct po32_pattern {
    uint8_t pattern_number;
    po32_trigger triggers[PO32_PATTERN_SLOTS];
    po32_morph_pair morph[PO32_PATTERN_SLOTS]; /* a morph locked to each trigger slot */
    uint8_t extra[PO32_PATTERN_EXTRA_SIZE];    /* carried through unchanged */
    uint16_t accent_mask;                      /* bit s set when step s is accented */
} po32_pattern;

/* The device state (tag PO32_TAG_STATE). */
typedef struct po32_state {
    po32_morph_pair morph[PO32_INSTRUMENT_COUNT]; /* instruments 1..16 in order */
    uint8_t tempo;
    uint8_t swing; /* swing amount * 12 */
    uint8_t chain[PO32_CHAIN_MAX];
    uint8_t chain_length; /* 0..16 */
} po32_state;

/*
** Builds the payload of one packet of `tag` from the record `record` points to: a po32_patch,
** po32_pattern, po32_state, po32_knob or po32_marker for the matching tag. *out is cleared first
** and receives tag, length and payload. Returns PO32_OK; PO32_ERR_INVALID for a null argument, a
** tag the codec does not encode, or a knob kind other than pitch or morph; PO32_ERR_RANGE for an
** instrument outside 1..16, a side other than 0 or 1, a chain longer than 16, or a pattern slot
** that cannot be encoded (fill rate outside 1..15, or an instrument that does not play in the
** slot's lane).
*/
int32_t po32_packet_encode(uint16_t tag, const void *record, po32_packet *out);

/*
** Reads a payload of `tag` into the record `out` points to (the type matching the tag, as for
** po32_packet_encode). Returns PO32_OK; PO32_ERR_INVALID for a null argument or a tag the codec
** does not decode (PO32_TAG_UNNAMED included); PO32_ERR_FRAME for a payload too short for its
** tag, a patch side code other than 0x10 or 0x20, or a chain length above 16 or beyond the
** payload. A pattern slot whose trigger byte cannot be decoded is left empty; it does not fail
** the packet.
*/
int32_t po32_packet_decode(uint16_t tag, const uint8_t *payload, size_t length, void *out);

/* Parameter value as sent: 0 below 0 (or NaN), 65535 above 1, else truncate(x * 65535 + 0.5). */
uint16_t po32_param_encode(float value);

/* Parameter value as received: code / 65535. */
float po32_param_decode(uint16_t code);

/* Zeroes *pattern and sets its number. A null record is ignored. */
void po32_pattern_init(po32_pattern *pattern, uint8_t number);

/*
** *lane = (instrument - 1) mod 4. Returns PO32_OK, PO32_ERR_INVALID for a null lane,
** PO32_ERR_RANGE outside 1..16.
*/
int32_t po32_pattern_trigger_lane(uint8_t instrument, int32_t *lane);

/*
** Puts a trigger of `instrument` at `step` in the instrument's lane: the slot receives the
** instrument, the fill rate and the step's current accent bit, and its morph pair is reset to
** "no morph". Returns PO32_OK; PO32_ERR_INVALID for a null record; PO32_ERR_RANGE for a step
** outside 0..15, a fill rate outside 1..15 or an instrument outside 1..16 (the record is then
** unchanged).
*/
int32_t po32_pattern_set_trigger(po32_pattern *pattern, int32_t step, uint8_t instrument,
                                 uint8_t fill_rate);

/*
** Sets (on != 0) or clears the accent of `step`: its bit in the accent mask and the accent of
** every occupied slot of that step. Returns PO32_OK, PO32_ERR_INVALID for a null record,
** PO32_ERR_RANGE for a step outside 0..15.
*/
int32_t po32_pattern_set_accent(po32_pattern *pattern, int32_t step, int32_t on);

/*
** The trigger byte of an occupied slot: fill rate in bits 0-3, (instrument - 1) >> 2 in bits 4-5,
** the accent in bit 7. Instrument 0 gives the empty byte 0. Returns PO32_OK; PO32_ERR_INVALID
** for a null output; PO32_ERR_RANGE for an instrument above 16 or, for an occupied slot, a fill
** rate outside 1..15.
*/
int32_t po32_pattern_trigger_encode(uint8_t instrument, uint8_t fill_rate, int32_t accent,
                                    uint8_t *out);

/*
** Reads the trigger byte of a slot in `lane`. An empty byte (low four bits 0) gives instrument 0,
** fill rate 0 and no accent. Returns PO32_OK, or PO32_ERR_RANGE for a byte with bit 6 set or a
** lane outside 0..3, in which case the slot reads as empty. Null outputs are skipped.
*/
int32_t po32_pattern_trigger_decode(int32_t lane, uint8_t byte, uint8_t *instrument,
                                    uint8_t *fill_rate, int32_t *accent);

/* Fills `count` pairs with (0x80, 1), "no morph". A null array is ignored. */
void po32_morph_pairs_default(po32_morph_pair *pairs, size_t count);

/* The pair that carries morph m: (0x80, round(clamp(m, 0, 1) * 254) + 1); NaN counts as 0. */
po32_morph_pair po32_morph_pair_from_value(float morph);

/*
** Reads a pair back: returns 1 and sets *morph = (value - 1) / 254 when the flag has bit 7 set and
** value >= 2; returns 0 (no morph, *morph untouched) otherwise. A morph of exactly 0 therefore
** reads back as no morph. A null morph pointer only tests the pair.
*/
int32_t po32_morph_pair_value(po32_morph_pair pair, float *morph);

#ifdef __cplusplus
}
#endif

#endif
