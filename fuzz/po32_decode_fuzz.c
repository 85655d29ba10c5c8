/*
** Fuzzes the PO-32 demodulator with arbitrary recordings: the input is read as 16-bit samples,
** pushed in blocks whose size the first byte picks, and also decoded whole. A decode that
** reports success must leave a frame that walks cleanly.
*/
#include "po/po32.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define MAX_SAMPLES 65536

static int accept_packet(const po32_packet *packet, void *context) {
    (void)context;
    if (packet->check_ok != 1 || packet->length > PO32_MAX_PAYLOAD)
        abort();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3)
        return 0;
    size_t block = (size_t)data[0] + 1;
    /* A low rate makes short inputs span many symbols. */
    float rate = data[1] & 1 ? 8000.0f : 44100.0f;
    data += 2;
    size -= 2;

    static float samples[MAX_SAMPLES];
    size_t count = size / 2 < MAX_SAMPLES ? size / 2 : MAX_SAMPLES;
    for (size_t i = 0; i < count; i++) {
        int16_t value = (int16_t)(data[2 * i] | (data[2 * i + 1] << 8));
        samples[i] = (float)value / 32768.0f;
    }

    po32_demodulator demodulator;
    po32_demodulator_init(&demodulator, rate);
    for (size_t at = 0; at < count; at += block) {
        size_t n = count - at < block ? count - at : block;
        po32_demodulator_push(&demodulator, samples + at, n, accept_packet, NULL);
    }
    po32_demodulator_flush(&demodulator, accept_packet, NULL);

    static uint8_t frame[65536];
    size_t length = 0;
    po32_decode_report report;
    if (count > 0 &&
        po32_decode_f32(samples, count, &report, frame, sizeof frame, &length, rate) == PO32_OK &&
        po32_frame_parse(frame, length, NULL, NULL, NULL) != PO32_OK) {
        abort();
    }
    return 0;
}
