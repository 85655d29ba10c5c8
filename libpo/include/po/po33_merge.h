/*
** Merging several takes of one PO-33 backup into one body.
**
** Because the check state rolls through the whole body, one damaged packet makes everything
** after it uncheckable within that recording. The merger walks the coded streams of up to 16
** takes in step, packet by packet: it takes each packet from whichever takes carry it intact,
** insists that all intact copies agree, re-synchronises takes that lost their place (a lost or
** doubled symbol shifts everything after it), and builds one backup from the merged body.
**
** A take that was re-synchronised is not trusted on its own until it has proved itself: a
** stretch of repeated packets can make a wrong position look right, so a packet must always be
** carried by at least one trusted take.
*/
#ifndef PO33_MERGE_H
#define PO33_MERGE_H

#include "po/po33_backup.h"
#include "po/po33_rx.h"
#include "po/po_alloc.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO33_MERGE_MAX_TAKES 16u

/* Cleared at the start of every merge. */
typedef struct po33_merge_report {
    int32_t status;
    uint64_t packets;             /* merged; on failure the index of the failing packet */
    uint64_t body_bytes;          /* merged body length (success only) */
    uint64_t failing_packet;      /* 0 on success */
    uint64_t failing_take;        /* take blamed by the failure; 0 on success */
    uint64_t single_copy_packets; /* packets only one take carried intact */
    uint64_t realignments;        /* successful re-synchronisations */
} po33_merge_report;

/* One intact copy of a packet in one take (64 bytes). */
typedef struct po33_merge_copy {
    uint64_t packet_index;
    uint64_t take_index;
    uint64_t body_offset;   /* of the packet in the merged body */
    uint64_t packet_length; /* bytes */
    uint64_t nibble_position; /* where the packet starts in the take's stream */
    uint32_t reference; /* 1 for the take whose bytes were used */
    double start_frame; /* sample positions of the packet in the take's recording; */
    double end_frame;   /* -1 unless the merge succeeded */
} po33_merge_copy;

/*
** Merges the coded streams of count takes (1..16, none null) into a new backup.
** allocator may be null (process heap). report may be null. When copies is not null,
** *copies receives an array of *copy_count copy records in packet order, to be released with
** po33_merge_copies_free and the same allocator; it is set only on success. All out pointers
** are cleared first.
**
** Returns PO_OK; PO_ERR_INVALID for bad arguments (a null out, copies without copy_count, a
** count outside 1..16, a null take); PO_ERR_NO_MEMORY; PO_ERR_NO_START when the first merged
** packet is not the start packet; PO_ERR_OBJECT_RULE (or a walk failure) when the merged body
** does not make a valid backup; PO_ERR_BUDGET when the merged body outgrows twice the longest
** take; PO_ERR_REALIGN when a take stayed lost for more than 63 packets or no take was aligned;
** PO_ERR_BROKEN_EVERYWHERE when no trusted take carries a packet intact;
** PO_ERR_DIFFERENT_BACKUPS when two intact copies of a packet differ. The report names the
** failing packet and take.
*/
int32_t po33_backup_merge_takes(const po33_take *const *takes, size_t count,
                                const po_allocator *allocator, po33_backup **out,
                                po33_merge_report *report, po33_merge_copy **copies,
                                size_t *copy_count);

/* Releases a copies array made by po33_backup_merge_takes. Null is ignored. */
void po33_merge_copies_free(po33_merge_copy *copies, const po_allocator *allocator);

#ifdef __cplusplus
}
#endif

#endif
