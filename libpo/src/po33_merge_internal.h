/*
** The take merger's cursors and merged body, shared by its files. Not part of the public
** interface.
*/
#ifndef PO33_MERGE_INTERNAL_H
#define PO33_MERGE_INTERNAL_H

#include "po/po33_merge.h"
#include "po/po_packet.h"

#include <stddef.h>
#include <stdint.h>

/* Bytes assembled for one packet read: the largest packet (255 + 5) rounded up. */
#define MERGE_READ_BYTES 260u
/* How far a lost take is searched for, each way, and how much proof a re-synchronised take
   must give before it is trusted again, in nibbles. */
#define MERGE_SEARCH_NIBBLES 4096u
/* Fewest nibbles a take must have left to be searched at all (the start packet's size). */
#define MERGE_MIN_NIBBLES 10u
/* Packets a take may stay lost, with nowhere to go, before the merge gives up on it. */
#define MERGE_MAX_MISSES 63u

typedef enum merge_state { TAKE_ALIGNED, TAKE_LOST, TAKE_EXHAUSTED } merge_state;

/* Where one take's stream stands in the merge. */
typedef struct merge_cursor {
    const uint8_t *stream;
    uint64_t nibbles; /* 2 per byte, low nibble first */
    uint64_t position; /* nibble where the next packet is expected */
    merge_state state;
    uint64_t misses;
    int trusted;
    uint64_t resync_packet; /* packet index at the last re-synchronisation */
    uint64_t jump;          /* nibbles it moved then */
} merge_cursor;

/* One packet read from a take: its coded bytes and the rolling state after it. */
typedef struct merge_read {
    uint8_t bytes[MERGE_READ_BYTES];
    size_t size;
    uint16_t state;
    po_packet packet;
} merge_read;

/* The merged body so far: coded bytes and the offset of every packet. */
typedef struct merge_body {
    uint8_t *bytes;
    size_t length;
    size_t capacity;
    size_t budget;
    uint64_t *offsets;
    size_t packets;
    size_t offsets_capacity;
} merge_body;

/*
** Reads the packet at nibble p of a take with the rolling state (not changed: the state after
** the packet goes to read->state). PO_ERR_TRUNCATED when fewer than 2 nibbles remain;
** otherwise po_packet_read's result.
*/
int32_t merge_take_read(const merge_cursor *cursor, uint64_t p, uint16_t state,
                        merge_read *read);

/*
** Searches a lost take around its position for the one place from which the stream checks
** again. Returns the number of qualifying places found (0, 1, or 2 meaning "two or more");
** *found receives the place when there is exactly one.
*/
unsigned merge_search(const merge_cursor *cursor, uint16_t state, uint64_t *found);

/*
** Whether the merged packets from packet a on could be a shifted repeat of earlier or later
** packets within window nibbles of packet a, in which case a take re-synchronised at a may
** still sit at the wrong repeat.
*/
int merge_tail_repeats(const merge_body *body, uint64_t a, uint64_t window);

#endif
