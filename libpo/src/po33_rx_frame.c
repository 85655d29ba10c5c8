/*
** Frame assembly and the two decode entry points: validate the call, find the active span,
** demodulate both channels with each timing strategy in turn, pair their dibits into nibbles
** in each channel order, scan for the start packet and validate the body after it.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"
#include "po/po_packet.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#define START_NIBBLES 10u

/* One decode: its inputs, the progress tracker and what it has found so far. */
typedef struct rx_decode {
    rx_pair_job job;
    po_allocator heap;
    uint32_t timing_mode;
    uint32_t channel_order;
    uint64_t max_scan;
    po33_rx_progress_tracker progress;
    po33_decode_report *report;
    po33_backup **backup; /* backup mode */
    po33_take **take;     /* take mode: the best candidate so far */
    int take_parsed;
    /* The kept candidate's description, copied to the report at the end in take mode. */
    int32_t take_timing;
    int32_t take_order;
    uint64_t take_frame_start;
    uint64_t take_packets;
} rx_decode;

/* The coded start packet as the ten nibbles it is sent as, low nibble of each byte first. */
static void expected_start(uint8_t nibbles[START_NIBBLES]) {
    uint16_t state = PO_BODY_INITIAL_STATE;
    uint8_t bytes[PO_PACKET_OVERHEAD];
    po_packet_write(&state, PO33_TAG_START, NULL, 0, bytes, sizeof bytes, NULL);
    for (unsigned i = 0; i < PO_PACKET_OVERHEAD; i++) {
        nibbles[2 * i] = bytes[i] & 0x0F;
        nibbles[2 * i + 1] = bytes[i] >> 4;
    }
}

/* Nibble i from the two channels' dibits: high two bits from the first, low from the second. */
static uint8_t nibble(const uint8_t *high, const uint8_t *low, size_t i) {
    return (uint8_t)(high[i] * 4 + low[i]);
}

/* Walk callback: progress of a body parse by bytes parsed. */
typedef struct parse_progress {
    po33_rx_progress_tracker *tracker;
    size_t length;
    uint64_t packets;
} parse_progress;

static int32_t report_packet(const po_packet *packet, void *context) {
    parse_progress *parse = context;
    parse->packets++;
    double parsed = (double)(packet->offset + PO_PACKET_OVERHEAD + packet->length);
    return po33_rx_progress(parse->tracker, parsed / (double)parse->length, parse->packets);
}

/*
** Handles a candidate body found at nibble k. Returns PO_OK when the decode is done,
** PO_ERR_NOT_FOUND to go on scanning, or a failure that ends the decode.
*/
static int32_t try_candidate(rx_decode *d, const uint8_t *bytes, size_t length, uint64_t k,
                             uint32_t strategy, int32_t order,
                             const po33_channel_result results[2]) {
    po33_decode_report *r = d->report;
    r->sync_candidates++;
    po33_rx_progress_stage(&d->progress, PO33_STAGE_BODY_PARSE, r->sync_candidates, 0);
    parse_progress parse = {&d->progress, length, 0};
    po_body_report walk;
    int32_t status = po_body_parse(PO_DEVICE_PO33, bytes, length, NULL, 0, report_packet,
                                   &parse, &walk);
    if (status == PO_ERR_CANCELLED) return status;

    if (d->backup != NULL) {
        if (status != PO_OK) return PO_ERR_NOT_FOUND;
        status = po33_backup_from_coded(bytes, length, &d->heap, d->backup, NULL);
        if (status != PO_OK) return status;
        r->frame_start = k;
        r->packet_count = walk.packet_count;
        r->body_bytes = walk.body_length;
        r->channel_order = order;
        r->timing = (int32_t)strategy;
        return po33_rx_progress(&d->progress, 1.0, walk.packet_count);
    }

    /* Take mode: keep the first candidate, a better one, or one that parsed. */
    int parsed = status == PO_OK;
    if (*d->take == NULL || parsed || walk.packet_count > d->take_packets) {
        po33_take_free(*d->take);
        const po33_rx_timing timing[2] = {results[0].timing, results[1].timing};
        int32_t made = rx_take_make(&d->heap, bytes, length, d->report->active_start, k, timing,
                                    d->take);
        if (made != PO_OK) return made;
        d->take_parsed = parsed;
        d->take_timing = (int32_t)strategy;
        d->take_order = order;
        d->take_frame_start = k;
        d->take_packets = walk.packet_count;
        if (parsed) r->body_bytes = walk.body_length;
    }
    return parsed ? PO_OK : PO_ERR_NOT_FOUND;
}

/* The timing offset of a channel's first symbol. */
static double first_offset(const po33_rx_timing *timing) {
    return timing->mode == 1 ? timing->fixed_offset : timing->knot_offsets[0];
}

/*
** Each channel chooses its timing offset in [0, T) on its own. When the symbol boundaries lie
** close to the start of the span, one channel may choose an offset just after the start and
** the other one a whole symbol later, just before the next boundary: their symbols k are then
** neighbours, not the same symbol, and every nibble would pair dibits of different
** transitions. Offsets more than half a symbol apart are therefore brought together by
** moving the earlier channel on by one symbol: its first dibit is dropped and its timing
** shifted, so that its symbol edges still describe its dibits.
*/
static void align_channels(po33_channel_result results[2]) {
    double gap = first_offset(&results[0].timing) - first_offset(&results[1].timing);
    double half = results[0].samples_per_symbol / 2;
    if (!(fabs(gap) > half)) return;
    po33_channel_result *early = gap > 0 ? &results[1] : &results[0];
    if (early->dibit_count == 0) return;
    memmove(early->dibits, early->dibits + 1, early->dibit_count - 1);
    early->dibit_count--;
    po33_rx_timing *timing = &early->timing;
    const double T = early->samples_per_symbol;
    if (timing->mode == 1)
        timing->fixed_offset += T;
    else
        for (size_t i = 0; i < timing->knot_count; i++) timing->knot_offsets[i] += T;
}

/*
** Scans the paired dibits of one timing attempt for the start packet in each channel order.
** Returns PO_OK when the decode is done, PO_ERR_NOT_FOUND when nothing was found, or a failure
** that ends the decode.
*/
static int32_t assemble(rx_decode *d, uint32_t strategy, uint64_t attempt, uint64_t attempts,
                        po33_channel_result results[2]) {
    align_channels(results);
    const uint8_t *left = results[0].dibits;
    const uint8_t *right = results[1].dibits;
    size_t n = results[0].dibit_count < results[1].dibit_count ? results[0].dibit_count
                                                               : results[1].dibit_count;
    if (n < START_NIBBLES) return PO_ERR_NOT_FOUND;
    uint8_t start[START_NIBBLES];
    expected_start(start);
    const size_t L = n < d->max_scan ? n : (size_t)d->max_scan;
    uint8_t *bytes = po_alloc(&d->heap, n / 2);
    if (bytes == NULL) return PO_ERR_NO_MEMORY;

    int32_t orders[2];
    unsigned order_count = 0;
    if (d->channel_order != PO33_ORDER_SWAPPED) orders[order_count++] = 0;
    if (d->channel_order != PO33_ORDER_NORMAL) orders[order_count++] = 1;

    int32_t status = PO_ERR_NOT_FOUND;
    for (unsigned o = 0; o < order_count && status == PO_ERR_NOT_FOUND; o++) {
        const uint8_t *high = orders[o] == 0 ? left : right;
        const uint8_t *low = orders[o] == 0 ? right : left;
        for (size_t k = 0; k + START_NIBBLES <= L && status == PO_ERR_NOT_FOUND; k++) {
            if (k % 256 == 0) {
                po33_rx_progress_stage(&d->progress, PO33_STAGE_START_SCAN, attempt + 1,
                                       attempts);
                status = po33_rx_progress(&d->progress,
                                          ((double)k / (double)L + o) / order_count, 0);
                if (status != PO_OK) break;
                status = PO_ERR_NOT_FOUND;
            }
            unsigned i = 0;
            while (i < START_NIBBLES && nibble(high, low, k + i) == start[i]) i++;
            if (i < START_NIBBLES) continue;
            size_t length = (n - k) / 2;
            for (size_t b = 0; b < length; b++)
                bytes[b] = (uint8_t)(nibble(high, low, k + 2 * b + 1) * 16 +
                                     nibble(high, low, k + 2 * b));
            status = try_candidate(d, bytes, length, k, strategy, orders[o], results);
        }
    }
    po_free(&d->heap, bytes);
    return status;
}

/* The attempts of one decode; returns its result. */
static int32_t attempts(rx_decode *d) {
    uint32_t strategies[2];
    uint64_t count = 0;
    if (d->timing_mode != PO33_TIMING_PREFIX_FROZEN) strategies[count++] = PO33_TIMING_ADAPTIVE;
    if (d->timing_mode != PO33_TIMING_ADAPTIVE) strategies[count++] = PO33_TIMING_PREFIX_FROZEN;

    int32_t last = PO_ERR_NOT_FOUND;
    int scanned = 0;
    for (uint64_t a = 0; a < count; a++) {
        po33_channel_result results[2];
        int32_t status =
            rx_demodulate_pair(&d->job, strategies[a], a, count, &d->progress, results);
        if (status == PO_OK) {
            d->report->left_carrier = results[0].coarse_carrier + results[0].fine_carrier;
            d->report->right_carrier = results[1].coarse_carrier + results[1].fine_carrier;
            d->report->left_coherence = results[0].coherence;
            d->report->right_coherence = results[1].coherence;
            status = assemble(d, strategies[a], a, count, results);
            scanned = 1;
        }
        po33_rx_channel_free(&results[0]);
        po33_rx_channel_free(&results[1]);
        if (status == PO_OK || status == PO_ERR_CANCELLED || status == PO_ERR_NO_MEMORY)
            return status;
        last = status;
    }
    return scanned ? PO_ERR_NOT_FOUND : last;
}

/* Checks the call; PO_OK when it may go ahead. */
static int32_t validate(const float *left, const float *right, size_t frame_count,
                        size_t stride, const po33_decode_options *options, int has_out,
                        double sample_rate) {
    if (left == NULL || right == NULL || stride == 0 || !has_out) return PO_ERR_INVALID;
    if (options->timing_mode > 2 || options->channel_order > 2 || options->channel_threads > 2)
        return PO_ERR_RANGE;
    if (!(sample_rate > 36000 && sample_rate <= 192000)) return PO_ERR_RANGE;
    if (!(options->max_seconds >= 0) || !isfinite(options->max_seconds)) return PO_ERR_RANGE;
    if (frame_count == 0) return PO_ERR_NO_SIGNAL;
    if ((frame_count - 1) > (SIZE_MAX - 1) / stride) return PO_ERR_INVALID;
    double seconds = options->max_seconds != 0 ? options->max_seconds : PO33_RX_DEFAULT_MAX_SECONDS;
    if ((double)frame_count > seconds * sample_rate) return PO_ERR_BUDGET;
    return PO_OK;
}

/* Shared body of both entry points: exactly one of backup and take is not null. */
static int32_t decode(const float *left, const float *right, size_t frame_count, size_t stride,
                      const po33_decode_options *given, double sample_rate,
                      po33_decode_report *report, po33_backup **backup, po33_take **take) {
    po33_decode_options defaults;
    po33_decode_options_init(&defaults);
    const po33_decode_options *options = given != NULL ? given : &defaults;
    rx_decode d;
    memset(&d, 0, sizeof d);
    d.report = report;
    d.backup = backup;
    d.take = take;
    int32_t status = validate(left, right, frame_count, stride, options,
                              backup != NULL || take != NULL, sample_rate);
    if (status != PO_OK) return status;
    if (po_allocator_resolve(options->allocator, &d.heap) != PO_OK) return PO_ERR_INVALID;
    d.timing_mode = options->timing_mode;
    d.channel_order = options->channel_order;
    d.max_scan = options->max_scan_nibbles != 0 ? options->max_scan_nibbles
                                                : PO33_RX_DEFAULT_SCAN_NIBBLES;
    /* A caller's allocator may not expect calls from two threads unless it says so. */
    int two = options->channel_threads == PO33_THREADS_TWO ||
              (options->channel_threads == PO33_THREADS_AUTO && options->allocator == NULL);
    rx_pair_job job = {{left, right}, frame_count, stride, sample_rate, 0, 0, &d.heap,
                       two ? 2 : 1};
    po33_rx_progress_init(&d.progress, options->progress, options->progress_user);
    po33_rx_progress_stage(&d.progress, PO33_STAGE_ACTIVE_SPAN, 1, 1);

    status = rx_active_span(left, frame_count, stride, sample_rate, &d.heap, job.threads,
                            &d.progress, &job.start, &job.end);
    if (status != PO_OK) return status;
    report->active_start = job.start;
    report->active_end = job.end;
    d.job = job;
    status = attempts(&d);
    if (take != NULL && *take != NULL) {
        report->timing = d.take_timing;
        report->channel_order = d.take_order;
        report->frame_start = d.take_frame_start;
        report->packet_count = d.take_packets;
        if (status != PO_OK && status != PO_ERR_NOT_FOUND) {
            po33_take_free(*take);
            *take = NULL;
        } else if (!d.take_parsed) {
            status = PO_ERR_NOT_FOUND;
        }
    }
    return status;
}

void po33_decode_options_init(po33_decode_options *options) {
    if (options != NULL) memset(options, 0, sizeof *options);
}

/*
** The shared body of the two entry points: exactly one of `backup` and `take` is the caller's
** output (the other is NULL); a NULL output pointer is an invalid call.
*/
static int32_t decode_entry(const float *left, const float *right, size_t frame_count,
                            size_t stride, const po33_decode_options *options,
                            po33_backup **backup, po33_take **take, int output_given,
                            double sample_rate, po33_decode_report *report) {
    po33_decode_report local;
    po33_decode_report *r = report != NULL ? report : &local;
    memset(r, 0, sizeof *r);
    if (backup != NULL) *backup = NULL;
    if (take != NULL) *take = NULL;
    r->status = !output_given ? PO_ERR_INVALID
                              : decode(left, right, frame_count, stride, options, sample_rate, r,
                                       backup, take);
    return r->status;
}

int32_t po33_decode_f32(const float *left, const float *right, size_t frame_count,
                        size_t stride, const po33_decode_options *options, po33_backup **out,
                        double sample_rate, po33_decode_report *report) {
    return decode_entry(left, right, frame_count, stride, options, out, NULL, out != NULL,
                        sample_rate, report);
}

int32_t po33_capture_take_f32(const float *left, const float *right, size_t frame_count,
                              size_t stride, const po33_decode_options *options, po33_take **out,
                              double sample_rate, po33_decode_report *report) {
    return decode_entry(left, right, frame_count, stride, options, NULL, out, out != NULL,
                        sample_rate, report);
}
