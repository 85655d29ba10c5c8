/*
 * Builds one fixed PO-32 frame from a seeded number stream, so every run measures the same work.
 * Packets are encoded and appended one by one into the caller's buffer, 81 in all: 32 patches, 32
 * knobs, 16 patterns and a state. One seed runs through the whole build, so adding, dropping or
 * moving a draw changes the random content after it.
 */
#include "po32_bench_frame.h"

#include "po/po32.h"

/* A small linear congruential generator: the same frame on every machine. */
static uint32_t next_random(uint32_t *seed) {
    *seed = *seed * 1664525u + 1013904223u;
    /* The low bits of a generator modulo 2^32 repeat with short periods and would show in the
       small remainders taken below. */
    return *seed >> 8;
}

static int append(po32_builder *builder, uint16_t tag, const void *record) {
    po32_packet packet;
    return po32_packet_encode(tag, record, &packet) == PO32_OK &&
           po32_builder_append(builder, &packet) == PO32_OK;
}

size_t po32_bench_full_state_frame(uint8_t *buffer) {
    uint32_t seed = 12345;
    po32_builder builder;
    po32_builder_init(&builder, buffer, PO32_BENCH_FRAME_CAPACITY);
    int ok = 1;
    for (uint8_t instrument = 1; instrument <= 16; instrument++) {
        for (int side = 0; side < 2; side++) {
            po32_patch patch = {instrument, side, {{0}}};
            for (int k = 0; k < PO32_PARAM_COUNT; k++) {
                patch.params.values[k] = (float)(next_random(&seed) % 65536u) / 65535.0f;
            }
            ok &= append(&builder, PO32_TAG_PATCH, &patch);
        }
        po32_knob pitch = {instrument, PO32_KNOB_PITCH, 128};
        po32_knob morph = {instrument, PO32_KNOB_MORPH, (uint8_t)(1 + next_random(&seed) % 255u)};
        ok &= append(&builder, PO32_TAG_KNOB, &pitch);
        ok &= append(&builder, PO32_TAG_KNOB, &morph);
    }
    for (uint8_t number = 0; number < 16; number++) {
        po32_pattern pattern;
        po32_pattern_init(&pattern, number);
        for (int step = 0; step < 16; step++) {
            for (int lane = 0; lane < 4; lane++) {
                if (next_random(&seed) % 3u != 0)
                    continue;
                /* Gives each lane its own instruments: lane 2 reaches 3, 7, 11 and 15, so no
                   instrument is triggered twice in a step. */
                uint8_t instrument = (uint8_t)(lane + 1 + 4 * (next_random(&seed) % 4u));
                po32_pattern_set_trigger(&pattern, step, instrument,
                                         (uint8_t)(1 + next_random(&seed) % 15u));
            }
            if (next_random(&seed) % 4u == 0)
                po32_pattern_set_accent(&pattern, step, 1);
        }
        ok &= append(&builder, PO32_TAG_PATTERN, &pattern);
    }
    po32_state state = {{{0}}, 120, 0, {0}, 16};
    po32_morph_pairs_default(state.morph, 16);
    for (uint8_t i = 0; i < 16; i++)
        state.chain[i] = i;
    ok &= append(&builder, PO32_TAG_STATE, &state);

    size_t length = 0;
    /* One failed append leaves ok at 0 through all later ones, and the frame is then not finished. */
    if (!ok || po32_builder_finish(&builder, &length) != PO32_OK)
        return 0;
    return length;
}
