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

#ifdef __cplusplus
}
#endif

#endif
