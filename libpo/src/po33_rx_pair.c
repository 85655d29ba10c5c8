/*
** Demodulating the two channels of a recording, one after the other or side by side.
**
** The channels are independent until their dibits are paired, so the right channel may run on
** a helper thread made for this one call and joined before it returns: nothing is shared
** beyond the call. The caller's progress callback still runs only on the calling thread; the
** helper's progress reaches it through an atomic relay, and a cancellation travels back the
** same way.
*/
#include "po33_rx_internal.h"

#include "po/po_core.h"

#include <stdatomic.h>
#include <string.h>
#include <threads.h>

#define LEFT 0
#define RIGHT 1

static int32_t demodulate_channel(const rx_pair_job *job, int channel, uint32_t strategy,
                                  po33_rx_progress_tracker *progress,
                                  po33_channel_result *result) {
    return po33_rx_demodulate_progress(job->channel[channel], job->frame_count, job->stride,
                                       job->sample_rate, job->start, job->end, strategy,
                                       job->allocator, progress, result);
}

/* What the helper thread shares with the calling thread. */
typedef struct helper {
    const rx_pair_job *job;
    uint32_t strategy;
    po33_channel_result *result;
    int32_t status;
    atomic_uint_least64_t fraction_bits; /* last fraction reported, as the bits of a double */
    atomic_int cancel;
    atomic_int done;
} helper;

static int32_t relay_progress(const po33_rx_progress_info *info, void *user) {
    helper *h = user;
    uint64_t bits;
    memcpy(&bits, &info->fraction, sizeof bits);
    atomic_store(&h->fraction_bits, bits);
    return atomic_load(&h->cancel);
}

static int run_helper(void *argument) {
    helper *h = argument;
    po33_rx_progress_tracker relay;
    po33_rx_progress_init(&relay, relay_progress, h);
    h->status = demodulate_channel(h->job, RIGHT, h->strategy, &relay, h->result);
    atomic_store(&h->done, 1);
    return 0;
}

static double relayed_fraction(helper *h) {
    uint64_t bits = atomic_load(&h->fraction_bits);
    double fraction;
    memcpy(&fraction, &bits, sizeof fraction);
    return fraction;
}

/* Waits for the helper, passing its progress on; a cancellation is handed to it. */
static int32_t follow_helper(helper *h, po33_rx_progress_tracker *progress) {
    const struct timespec pause = {0, 10 * 1000 * 1000};
    int32_t status = PO_OK;
    while (!atomic_load(&h->done)) {
        if (status == PO_OK) {
            status = po33_rx_progress(progress, relayed_fraction(h), 0);
            if (status != PO_OK) atomic_store(&h->cancel, 1);
        }
        thrd_sleep(&pause, NULL);
    }
    return status;
}

int32_t rx_demodulate_pair(const rx_pair_job *job, uint32_t strategy, uint64_t attempt,
                           uint64_t attempts, po33_rx_progress_tracker *progress,
                           po33_channel_result results[2]) {
    memset(results, 0, 2 * sizeof *results);
    const uint64_t total = 2 * attempts;
    helper h;
    memset(&h, 0, sizeof h);
    h.job = job;
    h.strategy = strategy;
    h.result = &results[RIGHT];
    atomic_init(&h.fraction_bits, 0);
    atomic_init(&h.cancel, 0);
    atomic_init(&h.done, 0);
    thrd_t thread;
    /* A helper that cannot be started only costs time: the right channel then runs here. */
    int parallel = job->threads == 2 && thrd_create(&thread, run_helper, &h) == thrd_success;

    po33_rx_progress_stage(progress, PO33_STAGE_DEMODULATION, 2 * attempt + 1, total);
    int32_t left = demodulate_channel(job, LEFT, strategy, progress, &results[LEFT]);
    if (!parallel) {
        if (left != PO_OK) return left;
        po33_rx_progress_stage(progress, PO33_STAGE_DEMODULATION, 2 * attempt + 2, total);
        return demodulate_channel(job, RIGHT, strategy, progress, &results[RIGHT]);
    }
    /* The attempt has failed when the left channel did; the helper need not finish. */
    if (left != PO_OK) atomic_store(&h.cancel, 1);
    po33_rx_progress_stage(progress, PO33_STAGE_DEMODULATION, 2 * attempt + 2, total);
    int32_t followed = left == PO_OK ? follow_helper(&h, progress) : PO_OK;
    thrd_join(thread, NULL);
    if (followed != PO_OK) return followed;
    if (left != PO_OK) return left;
    if (h.status != PO_OK) return h.status;
    /* The helper may have finished between two looks; the stage still ends at 1. */
    return po33_rx_progress(progress, relayed_fraction(&h), 0);
}
