/*
** Progress reporting of the receiver, rate-limited so that a long decode calls back about a
** hundred times per stage rather than once per block.
*/
#include "po33_rx_stages.h"

#include "po/po_core.h"

#include <string.h>

void po33_rx_progress_init(po33_rx_progress_tracker *tracker, po33_rx_progress_fn callback,
                           void *user) {
    if (tracker == NULL) return;
    memset(tracker, 0, sizeof *tracker);
    tracker->callback = callback;
    tracker->user = user;
}

void po33_rx_progress_stage(po33_rx_progress_tracker *tracker, int32_t stage, uint64_t index,
                            uint64_t total) {
    if (tracker == NULL) return;
    /* Setting the stage that has already reported again resumes it: the fraction shown must
       not fall back. */
    if (tracker->reported && tracker->info.stage == stage && tracker->info.index == index)
        return;
    tracker->info.stage = stage;
    tracker->info.index = index;
    tracker->info.total = total;
    tracker->info.fraction = 0;
    tracker->info.packets = 0;
    tracker->reported = 0;
}

int32_t po33_rx_progress(po33_rx_progress_tracker *tracker, double fraction, uint64_t packets) {
    if (tracker == NULL || tracker->callback == NULL) return PO_OK;
    double previous = tracker->info.fraction;
    if (!(fraction >= previous)) fraction = previous;
    if (fraction > 1) fraction = 1;
    if (tracker->reported &&
        (fraction == previous || (fraction < 1 && fraction - previous < 0.01)))
        return PO_OK;
    tracker->info.fraction = fraction;
    tracker->info.packets = packets;
    tracker->reported = 1;
    return tracker->callback(&tracker->info, tracker->user) != 0 ? PO_ERR_CANCELLED : PO_OK;
}
