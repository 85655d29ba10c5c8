/*
** Any parameter record (including NaN, infinities and values far outside 0..1), velocity and
** sample rate: the voice must not crash or hit undefined behaviour, and every sample must be
** finite and within -1..1. Input: 21 floats, a 32-bit velocity, a 32-bit sample rate.
*/
#include "po/po32_synth.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    po32_patch_params params;
    int32_t velocity;
    uint32_t rate;
    if (size < sizeof params.values + 8) return 0;
    memcpy(params.values, data, sizeof params.values);
    memcpy(&velocity, data + sizeof params.values, 4);
    memcpy(&rate, data + sizeof params.values + 4, 4);
    rate %= 192001;

    /* A quarter of a second at most keeps each run short while reaching every code path. */
    static float out[48000];
    po32_synth_voice voice;
    po32_synth_voice_init(&voice, rate, &params, velocity, 0.25f);
    uint64_t written = 0;
    if (po32_synth_voice_render_f32(&voice, out, sizeof out / sizeof out[0], &written) != 0) abort();
    for (uint64_t i = 0; i < written; i++) {
        if (!(out[i] >= -1.0f && out[i] <= 1.0f)) abort();
    }
    return 0;
}
