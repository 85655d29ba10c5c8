/*
** PO-32 DPSK modulator: frame bytes to single-precision samples.
*/
#include "po/po32_modem.h"

#include "po32_carrier.h"

#include <stdint.h>
#include <string.h>

/* Rounds the frame's length in samples up to a whole number. SIZE_MAX stands for a length that
   cannot be represented, so a caller comparing it with a real capacity sees a buffer that is too
   small. */
size_t po32_render_sample_count(size_t byte_count, uint32_t sample_rate) {
    if (sample_rate == 0)
        return 0;
    /* Keeps byte_count * 8u below from wrapping round to a small count. */
    if (byte_count > SIZE_MAX / 8)
        return SIZE_MAX;
    float samples_per_bit = (float)sample_rate / PO32_SYMBOL_RATE;
    float total = samples_per_bit * (float)(byte_count * 8u);
    /* Converting a float of 2^64 or more to size_t is undefined; no buffer could hold it. */
    if (!(total < 18446744073709551616.0f))
        return SIZE_MAX;
    size_t count = (size_t)total;
    /* The cast truncates, so a leftover fraction gets one more sample: a total of 100.25 gives
       101. */
    if (total > (float)count)
        count += 1;
    return count;
}

/* Clears everything before checking the arguments, so a refused call leaves frame NULL and
   po32_modulator_render_f32 then returns PO32_ERR_INVALID. The frame is kept by pointer, not
   copied, and must stay valid until rendering ends. */
void po32_modulator_init(po32_modulator *modulator, const uint8_t *frame, size_t byte_count,
                         uint32_t sample_rate) {
    if (modulator == NULL)
        return;
    memset(modulator, 0, sizeof *modulator);
    if (frame == NULL || sample_rate == 0)
        return;
    modulator->frame = frame;
    modulator->byte_count = byte_count;
    modulator->bit_count = (uint64_t)byte_count * 8u;
    modulator->sample_count = po32_render_sample_count(byte_count, sample_rate);
    modulator->sample_rate = (float)sample_rate;
    /* Starting at 1.0 makes the very first sample open the first symbol. */
    modulator->phase = 1.0f;
    modulator->increment = PO32_SYMBOL_RATE / modulator->sample_rate;
    modulator->y = 0.0f;
    modulator->x = 1.0f;
    po32_carrier_rotation(modulator->increment, &modulator->s, &modulator->c);
}

/* Renders the next stretch of the signal. Position, phase, carrier and polarity are loaded into
   locals and stored back at the end, so successive calls with small buffers continue seamlessly. */
int32_t po32_modulator_render_f32(po32_modulator *modulator, float *output, size_t capacity,
                                  size_t *count) {
    if (count != NULL)
        *count = 0;
    if (count == NULL || modulator == NULL || output == NULL || modulator->frame == NULL ||
        !(modulator->sample_rate > 0.0f)) {
        return PO32_ERR_INVALID;
    }
    uint64_t remaining = modulator->sample_count - modulator->rendered;
    /* With 1000 samples left and room for 256, this renders 256. Once all are rendered, calls
       succeed with a count of 0. */
    size_t todo = remaining < capacity ? (size_t)remaining : capacity;

    const uint8_t *frame = modulator->frame;
    uint64_t bit_count = modulator->bit_count, next_bit = modulator->next_bit;
    float phase = modulator->phase, increment = modulator->increment;
    float y = modulator->y, x = modulator->x, s = modulator->s, c = modulator->c;
    int32_t polarity = modulator->polarity;

    for (size_t n = 0; n < todo; n++) {
        phase += increment;
        if (phase >= 1.0f) {
            /* A new symbol: a 1 bit keeps the carrier's sign, a 0 bit inverts it. Past the
            ** frame every symbol inverts, as zeros would. */
            phase -= 1.0f;
            /* Bits leave each byte lowest first: next_bit 10 reads bit 2 of frame[1]. */
            if (next_bit < bit_count)
                polarity ^= (frame[next_bit / 8] >> (next_bit % 8)) & 1;
            polarity ^= 1;
            next_bit += 1;
        }
        po32_carrier_advance(&y, &x, s, c);
        /* Maps polarity 0 or 1 to a factor of -1 or +1. */
        output[n] = (float)(2 * polarity - 1) * y;
    }

    modulator->next_bit = next_bit;
    modulator->phase = phase;
    modulator->y = y;
    modulator->x = x;
    modulator->polarity = polarity;
    modulator->rendered += todo;
    *count = todo;
    return PO32_OK;
}

int32_t po32_render_dpsk_f32(const uint8_t *frame, size_t byte_count, uint32_t sample_rate,
                             float *output, size_t capacity) {
    if (output == NULL || sample_rate == 0 || frame == NULL)
        return PO32_ERR_INVALID;
    size_t needed = po32_render_sample_count(byte_count, sample_rate);
    /* Checked before any sample is written, so a short buffer is left untouched. */
    if (capacity < needed)
        return PO32_ERR_BUFFER;

    po32_modulator modulator;
    po32_modulator_init(&modulator, frame, byte_count, sample_rate);
    size_t rendered = 0;
    if (po32_modulator_render_f32(&modulator, output, capacity, &rendered) != PO32_OK) {
        return PO32_ERR_INVALID;
    }
    return rendered < needed ? PO32_ERR_FRAME : PO32_OK;
}
