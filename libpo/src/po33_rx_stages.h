/*
** The stages of a PO-33 decode, for the receiver's own files and for the tests that check a stage
** on its own: the progress tracker, the active span, the carrier estimate, and the demodulation
** of one channel with its symbol timing. Callers of the library use po/po33_rx.h, which decodes
** whole recordings; these pieces may change with the receiver.
*/
#ifndef PO33_RX_STAGES_H
#define PO33_RX_STAGES_H

#include "po/po33_rx.h"
#include "po/po_alloc.h"
#include "po/po_dsp.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
** Rate limiter between the receiver and a progress callback. Zero-initialise it, or use
** po33_rx_progress_init; a null callback makes every report a no-op that succeeds.
*/
typedef struct po33_rx_progress_tracker {
    po33_rx_progress_fn callback;
    void *user;
    po33_rx_progress_info info;
    int32_t reported; /* 1 once the current stage has reported */
} po33_rx_progress_tracker;

/*
** Symbol timing of one channel. The edge of symbol k (its start, in samples from the start of
** the active span) is k * samples_per_symbol + offset, the offset being fixed_offset in fixed
** mode, or the interpolation of the block knots at k otherwise; edges are clamped to
** 0 .. span_length - 1.001.
*/
typedef struct po33_rx_timing {
    double samples_per_symbol;
    uint32_t mode; /* 1 one fixed offset, 0 per-block knots */
    double fixed_offset;
    double *knot_symbols; /* block centres in symbols, ascending */
    double *knot_offsets; /* offset in samples at each centre */
    size_t knot_count;
    double span_length; /* samples in the active span */
} po33_rx_timing;

/* What the demodulation of one channel gives. Release with po33_rx_channel_free. */
typedef struct po33_channel_result {
    po_allocator allocator;
    uint8_t *dibits; /* one 0..3 per symbol transition */
    size_t dibit_count; /* symbols - 1 */
    double coarse_carrier; /* f1, Hz */
    double fine_carrier;   /* f2, residual after mixing with f1, Hz */
    double samples_per_symbol;
    double coherence; /* 0..1 */
    po33_rx_timing timing;
} po33_channel_result;

/* Sets every field of a tracker; callback may be null. */
void po33_rx_progress_init(po33_rx_progress_tracker *tracker, po33_rx_progress_fn callback,
                           void *user);

/*
** Starts a stage: records stage, index and total and resets fraction, packets and the
** reported flag, unless the same stage and index are set again after a report (a stage is
** resumed, so its fraction keeps rising). A null tracker is ignored.
*/
void po33_rx_progress_stage(po33_rx_progress_tracker *tracker, int32_t stage, uint64_t index,
                            uint64_t total);

/*
** Reports a fraction of the current stage (clamped to the last reported one and to 1) and
** the packets parsed so far. After the stage's first report, a call that would move the
** fraction by less than 0.01 (and not to 1), or not at all, is skipped. Returns PO_OK, or
** PO_ERR_CANCELLED when the callback answered non-zero. A null tracker succeeds.
*/
int32_t po33_rx_progress(po33_rx_progress_tracker *tracker, double fraction, uint64_t packets);

/*
** Finds the active span of one channel: the blocks of 5 ms whose RMS after a 6000..9500 Hz
** band-pass exceeds a fifth of the loudest block. *start and *end receive the sample range.
** Memory is bounded: the filter runs in chunks of about 262144 samples.
**
** Returns PO_OK; PO_ERR_INVALID for null pointers or a zero stride; PO_ERR_RANGE for a bad
** sample rate; PO_ERR_NO_SIGNAL for fewer samples than one block, silence, or no block above
** the threshold; PO_ERR_CANCELLED; PO_ERR_NO_MEMORY.
*/
int32_t po33_rx_active_span_progress(const float *samples, size_t frame_count, size_t stride,
                                     double sample_rate, const po_allocator *allocator,
                                     po33_rx_progress_tracker *progress, uint64_t *start,
                                     uint64_t *end);

/*
** Estimates a QPSK carrier frequency from analytic samples: the peak of the spectrum of the
** fourth power (modulation removed) within 4 x half_width of 4 x nominal, refined by a
** parabola and unfolded back to the carrier. At most 1048576 samples are used.
**
** Returns PO_OK with *carrier_hz set; PO_ERR_INVALID for null pointers; PO_ERR_NO_SIGNAL for
** fewer than 32 samples; PO_ERR_RANGE when the search range does not fit the spectrum or
** holds no candidate bin; PO_ERR_NO_MEMORY.
*/
int32_t po33_rx_estimate_carrier(const po_complex *samples, size_t length, double nominal_hz,
                                 double half_width_hz, double sample_rate,
                                 const po_allocator *allocator, double *carrier_hz);

/*
** Demodulates one channel over the span [start, end) of a recording with the given timing
** strategy (PO33_TIMING_ADAPTIVE or PO33_TIMING_PREFIX_FROZEN) into *result, which is cleared
** first and, on PO_OK and on a coherence below 0.02, filled (release it with
** po33_rx_channel_free in every case).
**
** Returns PO_OK; PO_ERR_INVALID for null pointers, a zero stride, start >= end or
** end > frame_count; PO_ERR_RANGE for a bad sample rate, strategy or carrier search;
** PO_ERR_NO_SIGNAL for too little signal (fewer than 16 symbols, fewer than 8000 for
** prefix-frozen timing, a coherence below 0.02, too few samples for the filters);
** PO_ERR_CANCELLED; PO_ERR_NO_MEMORY.
*/
int32_t po33_rx_demodulate_progress(const float *samples, size_t frame_count, size_t stride,
                                    double sample_rate, uint64_t start, uint64_t end,
                                    uint32_t strategy, const po_allocator *allocator,
                                    po33_rx_progress_tracker *progress,
                                    po33_channel_result *result);

/* The edge of symbol k in samples from the span start (see po33_rx_timing); 0 for null. */
double po33_rx_symbol_edge(const po33_rx_timing *timing, double k);

/* Releases what a channel result holds and clears it. Null is ignored. */
void po33_rx_channel_free(po33_channel_result *result);

#ifdef __cplusplus
}
#endif

#endif
