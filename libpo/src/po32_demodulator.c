/*
** PO-32 DPSK demodulator: samples to packets, one symbol, bit and byte at a time.
**
** The local oscillator runs free at the carrier frequency and is never locked to the signal.
** Each symbol's in-phase and quadrature sums form a vector; comparing it with the previous
** symbol's vector (the sign of their dot product) gives the bit, so a slowly rotating vector
** from a clock offset does no harm. Symbol timing follows the signal through a small nudge at
** every sign change of the in-phase sum.
*/
#include "po/po32_modem.h"

#include "po32_carrier.h"

#include <float.h>
#include <math.h>
#include <string.h>

/* How far one sign change may move the symbol boundary, in symbols. */
#define TIMING_GAIN 0.01f
#define TAIL_FIRST_BYTE (PO32_TAG_TAIL & 0xFFu)

void po32_demodulator_init(po32_demodulator *demodulator, float sample_rate) {
    if (demodulator == NULL)
        return;
    memset(demodulator, 0, sizeof *demodulator);
    if (!(sample_rate > 0.0f && sample_rate <= FLT_MAX))
        return;
    demodulator->sample_rate = sample_rate;
    demodulator->y = 0.0f;
    demodulator->x = 1.0f;
    demodulator->increment = PO32_SYMBOL_RATE / sample_rate;
    po32_carrier_rotation(demodulator->increment, &demodulator->s, &demodulator->c);
    demodulator->phase = 1.0f;
    demodulator->sync_pattern = PO32_SYNC_PATTERN;
}

void po32_demodulator_desync(po32_demodulator *demodulator) {
    if (demodulator == NULL)
        return;
    /* The shift register keeps its bits: the hunt resumes with the very next bit. */
    demodulator->synchronised = 0;
    demodulator->buffered = 0;
}

/*
** Adds one byte to the packet under assembly and acts once it is complete. Returns 1 when the
** demodulator must stop (tail received, or the callback asked for it), else 0.
*/
static int deliver_byte(po32_demodulator *d, uint8_t byte, po32_packet_callback callback,
                        void *context) {
    if (d->buffered >= PO32_DEMOD_BUFFER_SIZE) {
        po32_demodulator_desync(d);
        return 0;
    }
    d->buffer[d->buffered++] = byte;

    if (po32_unwhiten_byte(d->state, d->buffer[0]) == TAIL_FIRST_BYTE) {
        if (d->buffered < PO32_TAIL_SIZE)
            return 0;
        po32_tail tail;
        if (po32_final_tail_decode(d->state, d->buffer, PO32_TAIL_SIZE, &tail) != PO32_OK) {
            po32_demodulator_desync(d);
            return 0;
        }
        d->tail = tail;
        d->done = 1;
        return 1;
    }

    if (d->buffered < 3)
        return 0;
    /* Peek at the header on a scratch register so that an impossible tag or length gives up
    ** at once instead of waiting for a packet that will never check. */
    uint16_t scratch = d->state;
    uint8_t header[3];
    for (int i = 0; i < 3; i++) {
        header[i] = po32_unwhiten_byte(scratch, d->buffer[i]);
        scratch = po32_crc_update(scratch, header[i]);
    }
    uint16_t tag = (uint16_t)(header[0] | (header[1] << 8));
    if (!po32_tag_length_valid(tag, header[2])) {
        po32_demodulator_desync(d);
        return 0;
    }
    if (d->buffered < (uint64_t)header[2] + PO32_PACKET_OVERHEAD)
        return 0;

    po32_packet packet;
    uint16_t state = d->state;
    size_t consumed = 0;
    if (po32_packet_decode_bytes(d->buffer, (size_t)d->buffered, &state, &consumed, &packet) !=
            PO32_OK ||
        consumed != d->buffered || packet.tag != tag) {
        po32_demodulator_desync(d);
        return 0;
    }
    d->packets += 1;
    packet.start = d->bytes_since_sync + PO32_PREAMBLE_SIZE - d->buffered;
    d->buffered = 0;
    d->state = state;
    if (callback != NULL && callback(&packet, context) != 0) {
        d->stopped = 1;
        return 1;
    }
    return 0;
}

/*
** Runs at each symbol boundary with the symbol's sums in i_sum and q_sum. Returns 1 when the
** demodulator must stop.
*/
static int symbol_step(po32_demodulator *d, po32_packet_callback callback, void *context) {
    int stop = 0;
    if (!d->have_previous) {
        /* The first boundary has nothing to compare with. */
        d->have_previous = 1;
    } else {
        float i = d->i_sum, q = d->q_sum;
        unsigned bit = (d->prev_i * i + d->prev_q * q >= 0.0f) ? 1u : 0u;

        /* Nudge the boundary when the in-phase sum changes sign. A window that straddles the
        ** inversion is weakened: when the earlier sum is the weaker one the windows run late
        ** and the next boundary is brought forward, and the other way round. */
        if ((d->prev_i > 0.0f) != (i > 0.0f)) {
            float a = fabsf(i), b = fabsf(d->prev_i);
            if (a + b > 0.0f) {
                float e = (a - b) / (a + b);
                if (!isnan(e))
                    d->phase += TIMING_GAIN * e;
            }
        }

        if (!d->synchronised) {
            d->shift = ((uint64_t)bit << 63) | (d->shift >> 1);
            if (d->shift == d->sync_pattern) {
                d->synchronised = 1;
                d->state = PO32_CRC_INIT;
                d->byte = 0;
                d->bit_count = 0;
                d->bytes_since_sync = 0;
                d->buffered = 0;
                d->packets = 0;
            }
        } else {
            d->byte = (uint8_t)(d->byte | (bit << d->bit_count));
            d->bit_count += 1;
            if (d->bit_count == 8) {
                d->bytes_since_sync += 1;
                uint8_t byte = d->byte;
                d->byte = 0;
                d->bit_count = 0;
                stop = deliver_byte(d, byte, callback, context);
            }
        }
    }
    d->prev_i = d->i_sum;
    d->prev_q = d->q_sum;
    d->i_sum = 0.0f;
    d->q_sum = 0.0f;
    return stop;
}

int32_t po32_demodulator_push(po32_demodulator *demodulator, const float *samples, size_t count,
                              po32_packet_callback callback, void *context) {
    if (demodulator == NULL || samples == NULL)
        return PO32_ERR_INVALID;
    po32_demodulator *d = demodulator;
    if (d->done || d->stopped)
        return PO32_OK;

    /* The hot state lives in locals and goes back to the record around each symbol step. */
    float y = d->y, x = d->x, s = d->s, c = d->c;
    float i_sum = d->i_sum, q_sum = d->q_sum;
    float phase = d->phase, increment = d->increment;
    for (size_t n = 0; n < count; n++) {
        float v = samples[n];
        po32_carrier_advance(&y, &x, s, c);
        i_sum += y * v;
        q_sum += x * v;
        phase += increment;
        if (phase >= 1.0f) {
            d->phase = phase - 1.0f;
            d->i_sum = i_sum;
            d->q_sum = q_sum;
            int stop = symbol_step(d, callback, context);
            phase = d->phase;
            i_sum = d->i_sum;
            q_sum = d->q_sum;
            if (stop)
                break;
        }
    }
    d->y = y;
    d->x = x;
    d->i_sum = i_sum;
    d->q_sum = q_sum;
    d->phase = phase;
    return PO32_OK;
}

void po32_demodulator_flush(po32_demodulator *demodulator, po32_packet_callback callback,
                            void *context) {
    po32_demodulator *d = demodulator;
    if (d == NULL || d->done || d->stopped || !d->synchronised)
        return;
    if (d->phase >= 0.5f)
        symbol_step(d, callback, context);
    d->phase = 0.0f;
}
