/*
** The PO-33 backup receiver: from a stereo recording to the coded body of a backup.
**
** The device plays its backup as two differentially encoded four-phase (QPSK) carriers near
** 7812 Hz, one per channel, each symbol lasting one carrier cycle. Every symbol transition
** carries a dibit per channel; the two dibits make one nibble (normal order: left dibit high),
** and pairs of nibbles, low nibble first, make the bytes of the coded body.
**
** The receiver finds the active part of the recording, converts each channel to its analytic
** signal in bounded chunks, estimates the carrier, recovers the symbol timing (adaptive, per
** block of symbols, or one offset frozen from a prefix), integrates every symbol, tracks the
** carrier phase, decides the dibits, assembles nibbles in either channel order, scans for the
** start packet and validates the body that follows it.
**
** All working memory comes from the allocator in the options and is released before a call
** returns; the only results that outlive a call are the backup, the take and the report.
** There is no shared state: decodes of different recordings may run at the same time.
*/
#ifndef PO33_RX_H
#define PO33_RX_H

#include "po/po33_backup.h"
#include "po/po_alloc.h"
#include "po/po_dsp.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Timing strategies: option values, report values and the strategy argument of a channel. */
#define PO33_TIMING_AUTO 0u          /* adaptive first, then prefix-frozen */
#define PO33_TIMING_ADAPTIVE 1u      /* one offset per block of 2048 symbols, interpolated */
#define PO33_TIMING_PREFIX_FROZEN 2u /* one offset, chosen on symbols 400..7999 */

/* Channel-order option values. */
#define PO33_ORDER_AUTO 0u    /* normal first, then swapped */
#define PO33_ORDER_NORMAL 1u  /* left channel gives the high two bits of a nibble */
#define PO33_ORDER_SWAPPED 2u /* right channel gives the high two bits */

/* Channel threads option values. */
#define PO33_THREADS_AUTO 0u /* two threads with the process heap, one with a given allocator */
#define PO33_THREADS_ONE 1u  /* both channels on the calling thread */
#define PO33_THREADS_TWO 2u  /* one channel on a helper thread; the allocator must allow it */

/* Defaults used when the corresponding option is 0. */
#define PO33_RX_DEFAULT_SCAN_NIBBLES 32000u
#define PO33_RX_DEFAULT_MAX_SECONDS 360.0

/* Progress stages. */
#define PO33_STAGE_ACTIVE_SPAN 0
#define PO33_STAGE_DEMODULATION 1
#define PO33_STAGE_START_SCAN 2
#define PO33_STAGE_BODY_PARSE 3

/* What a progress callback is told. fraction never decreases within a stage. */
typedef struct po33_rx_progress_info {
    int32_t stage;
    uint64_t index; /* which pass of the stage, from 1: the channel for stage 1 (2 per timing
                       attempt: left, right), the attempt for stage 2, the start-packet
                       candidate for stage 3 */
    uint64_t total; /* passes expected; 0 for stage 3, where it is not known */
    double fraction; /* 0..1 */
    uint64_t packets; /* packets parsed so far (stage 3) */
} po33_rx_progress_info;

/* Called on the decoding thread; a non-zero answer cancels the decode with PO_ERR_CANCELLED. */
typedef int32_t (*po33_rx_progress_fn)(const po33_rx_progress_info *info, void *user);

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

typedef struct po33_decode_options {
    uint32_t timing_mode;   /* PO33_TIMING_* */
    uint32_t channel_order; /* PO33_ORDER_* */
    uint64_t max_scan_nibbles; /* 0 means 32000 */
    const po_allocator *allocator; /* null for the process heap */
    double max_seconds; /* 0 means 360 */
    po33_rx_progress_fn progress; /* may be null */
    void *progress_user;
    uint32_t channel_threads; /* PO33_THREADS_*; results are the same for every value */
} po33_decode_options;

/* Cleared at the start of every decode. */
typedef struct po33_decode_report {
    int32_t status;
    int32_t timing;        /* 1 adaptive, 2 prefix-frozen, 0 none */
    int32_t channel_order; /* 0 normal, 1 swapped */
    uint64_t frame_start;  /* nibble index of the start packet */
    uint64_t active_start; /* sample range of the active signal */
    uint64_t active_end;
    double left_carrier; /* Hz, coarse + fine */
    double right_carrier;
    double left_coherence; /* 0..1 */
    double right_coherence;
    uint64_t packet_count;
    uint64_t body_bytes;
    uint64_t sync_candidates; /* start-packet matches tried */
} po33_decode_report;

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

typedef struct po33_take po33_take;

/* Zeroes every option, which is the default decode. A null pointer is ignored. */
void po33_decode_options_init(po33_decode_options *options);

/*
** Decodes a stereo recording into a new backup. left and right point at the first sample of
** each channel; sample i of a channel is read at base[i * stride]. frame_count samples per
** channel at sample_rate Hz (above 36000, at most 192000). options may be null (defaults);
** report may be null. *out is cleared first and set only on success.
**
** Returns PO_OK; PO_ERR_INVALID for null channels or out, a zero stride, or a recording that
** cannot be addressed; PO_ERR_RANGE for bad options or sample rate; PO_ERR_BUDGET for a
** recording above the length limit; PO_ERR_NO_SIGNAL when no usable carrier was found;
** PO_ERR_NOT_FOUND when the signal demodulated but no valid body was found;
** PO_ERR_CANCELLED when the progress callback asked to stop; PO_ERR_NO_MEMORY.
*/
int32_t po33_decode_f32(const float *left, const float *right, size_t frame_count,
                        size_t stride, const po33_decode_options *options, po33_backup **out,
                        double sample_rate, po33_decode_report *report);

/*
** Decodes as po33_decode_f32 but keeps the best candidate stream as a take for merging.
** Returns PO_OK when the stream parsed as a whole body; PO_ERR_NOT_FOUND when only a partial
** stream was kept (a take is still returned); any other failure without a take. The report
** gets timing, channel order, frame start and packet count of the kept candidate; its body
** bytes are 0 unless the result is PO_OK. *out is cleared first.
*/
int32_t po33_capture_take_f32(const float *left, const float *right, size_t frame_count,
                              size_t stride, const po33_decode_options *options, po33_take **out,
                              double sample_rate, po33_decode_report *report);

/* The take's coded stream and its length in bytes; null and 0 for a null take. */
const uint8_t *po33_take_coded(const po33_take *take, size_t *length);

/*
** The sample position in the recording of the end of nibble n of the take's stream (nibble 0
** is the first nibble of the start packet): the active start plus the mean over both channels
** of the edge of symbol frame_start + n + 1. -1 for a null take or n > 2 x coded length.
*/
double po33_take_nibble_frame(const po33_take *take, uint64_t n);

/* Releases a take through the allocator that made it. Null is ignored. */
void po33_take_free(po33_take *take);

/* ---- lower level: the stages of a decode ---- */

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
