/*
** PO-32 modem: differential binary phase-shift keying of a sine carrier.
**
** One bit per symbol at R = 1201.923095703125 symbols per second (125000 / 104, rounded to single
** precision), carrier at 3R so every symbol holds three carrier cycles, peak amplitude 1.0, no
** shaping and no lead-in or lead-out beyond the frame's own preamble. Bits go out least
** significant first, bytes in frame order. At the start of each symbol the carrier keeps its sign
** for a 1 bit and inverts for a 0 bit, so a receiver needs no absolute phase: it compares each
** symbol with the one before.
**
** Both directions compute in single precision with a recursively rotated unit vector as the
** carrier; the operation order below is part of the contract, because rendered samples are
** expected to match sample for sample.
*/
#ifndef PO32_MODEM_H
#define PO32_MODEM_H

#include "po/po32_frame.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO32_SYMBOL_RATE 1201.923095703125f
/* The last eight preamble bytes (32 bits of 0x55 and the synchronisation word), little-endian. */
#define PO32_SYNC_PATTERN 0xCF9D191455555555ull
#define PO32_DEMOD_BUFFER_SIZE 280

/*
** Computes the rotation (sine *s, cosine *c) that advances the 3R carrier by one sample, given
** the symbol phase increment R / sample rate. Uses a sixth-order polynomial for one eighth of the
** angle and doubles it three times, all in single precision; the modulator and demodulator share
** it so their carriers agree exactly.
*/
void po32_carrier_rotation(float increment, float *s, float *c);

/* ---- modulator ---- */

typedef struct po32_modulator {
    const uint8_t *frame; /* borrowed */
    size_t byte_count;
    uint64_t bit_count;
    uint64_t sample_count; /* po32_render_sample_count of the frame */
    uint64_t rendered;
    uint64_t next_bit;
    float sample_rate;
    float phase;     /* symbol phase; a symbol starts each time it reaches 1 */
    float increment; /* R / sample rate */
    float y, x;      /* carrier oscillator: sine and cosine of its phase */
    float s, c;      /* rotation of one sample */
    int32_t polarity;
} po32_modulator;

/*
** Samples needed for `byte_count` bytes at `sample_rate`: ceil(bits * (rate / R)) computed in
** single precision in that order. 133 bytes at 44100 Hz give 39040. Returns 0 for a zero rate,
** and SIZE_MAX when the count would not fit in a size_t.
*/
size_t po32_render_sample_count(size_t byte_count, uint32_t sample_rate);

/*
** Clears *modulator; when frame is not NULL and sample_rate is not 0, prepares it to render the
** frame's bytes (borrowed, not copied; they must outlive the modulator). A null modulator is
** ignored.
*/
void po32_modulator_init(po32_modulator *modulator, const uint8_t *frame, size_t byte_count,
                         uint32_t sample_rate);

/*
** Renders the next samples into output, at most `capacity` and never past the frame's sample
** count, and reports how many through *count (set to 0 first). Calls may be repeated to render in
** blocks; the samples are the same whatever the block sizes. Returns PO32_OK, or
** PO32_ERR_INVALID for a null argument or a modulator without frame or sample rate.
*/
int32_t po32_modulator_render_f32(po32_modulator *modulator, float *output, size_t capacity,
                                  size_t *count);

/*
** Renders a whole frame: exactly po32_render_sample_count(byte_count, sample_rate) samples.
** Returns PO32_OK; PO32_ERR_INVALID without output or frame or with a zero rate; PO32_ERR_BUFFER
** (writing nothing) when capacity is smaller than the sample count.
*/
int32_t po32_render_dpsk_f32(const uint8_t *frame, size_t byte_count, uint32_t sample_rate,
                             float *output, size_t capacity);

/* ---- demodulator ---- */

typedef struct po32_demodulator {
    float sample_rate;
    float y, x;             /* free-running local oscillator */
    float s, c;             /* its rotation per sample */
    float i_sum, q_sum;     /* in-phase and quadrature sums of the current symbol */
    float prev_i, prev_q;   /* the previous symbol's sums */
    float phase, increment; /* symbol phase (a boundary each time it reaches 1), R / rate */
    int32_t have_previous;
    uint64_t shift;        /* the last 64 bits, newest at the top */
    uint64_t sync_pattern; /* PO32_SYNC_PATTERN */
    int32_t synchronised;
    uint8_t byte, bit_count; /* byte under assembly */
    uint64_t bytes_since_sync;
    uint16_t state; /* running CRC register */
    uint8_t buffer[PO32_DEMOD_BUFFER_SIZE];
    uint64_t buffered;
    uint32_t packets; /* packets received since the last synchronisation */
    int32_t done;     /* the tail was received */
    int32_t stopped;  /* the callback asked to stop */
    po32_tail tail;
} po32_demodulator;

/* What po32_decode_f32 received. */
typedef struct po32_decode_report {
    uint32_t packets;
    int32_t done;
    po32_tail tail;
} po32_decode_report;

/*
** Clears *demodulator; when 0 < sample_rate <= FLT_MAX, sets it up to hunt for a preamble.
** Otherwise it stays cleared and never finds a symbol. A null record is ignored.
*/
void po32_demodulator_init(po32_demodulator *demodulator, float sample_rate);

/*
** Feeds `count` samples. Every packet that passes its check is handed to callback (when not NULL)
** with its offset in a frame that begins with the 128-byte preamble; a non-zero answer stops the
** demodulator. A damaged packet only drops synchronisation: what follows is lost until the next
** preamble. Once the tail has arrived or the callback has stopped it, further pushes return
** PO32_OK at once and ignore their samples. Feeding in blocks of any size gives the same result
** as one call. Returns PO32_OK, or PO32_ERR_INVALID for a null record or null samples.
*/
int32_t po32_demodulator_push(po32_demodulator *demodulator, const float *samples, size_t count,
                              po32_packet_callback callback, void *context);

/*
** Ends a recording: when synchronised and more than half of a symbol has been integrated, decides
** that last partial symbol (which may complete a packet and call callback). The symbol phase is
** then set to 0. Ignored for a null record, a finished or stopped one, or one not synchronised.
*/
void po32_demodulator_flush(po32_demodulator *demodulator, po32_packet_callback callback,
                            void *context);

/* Drops synchronisation and any partly received packet; the hunt for a preamble starts over. */
void po32_demodulator_desync(po32_demodulator *demodulator);

/*
** Decodes a whole recording into a clean frame: every packet received is appended to a builder
** over frame (whitening and checks recomputed), and the tail closes it. Returns PO32_OK with
** *frame_length and *report (when not NULL) filled once the tail was received. Returns
** PO32_ERR_FRAME when no tail arrived: *report then holds the packets received and done = 0, and
** frame holds the preamble and every packet received, without tail (*frame_length stays 0).
** Returns PO32_ERR_INVALID for null samples, frame or frame_length, a count of 0, or a rate
** outside (0, FLT_MAX]; PO32_ERR_BUFFER when capacity is below 128; the builder's status when a
** packet does not fit.
*/
int32_t po32_decode_f32(const float *samples, size_t count, po32_decode_report *report,
                        uint8_t *frame, size_t capacity, size_t *frame_length, float sample_rate);

#ifdef __cplusplus
}
#endif

#endif
