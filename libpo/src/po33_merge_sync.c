/*
** Reading packets from a take's nibble stream, finding a lost take again, and the repeat test
** that decides when a re-synchronised take can be trusted.
*/
#include "po33_merge_internal.h"

#include "po/po_core.h"

#include <string.h>

static uint8_t nibble_at(const uint8_t *stream, uint64_t i) {
    uint8_t byte = stream[i / 2];
    return i % 2 == 0 ? (byte & 0x0F) : (byte >> 4);
}

int32_t merge_take_read(const merge_cursor *cursor, uint64_t p, uint16_t state,
                        merge_read *read) {
    if (p >= cursor->nibbles || cursor->nibbles - p < 2) return PO_ERR_TRUNCATED;
    uint64_t remaining = cursor->nibbles - p;
    size_t count = remaining / 2 < MERGE_READ_BYTES ? (size_t)(remaining / 2) : MERGE_READ_BYTES;
    for (size_t i = 0; i < count; i++)
        read->bytes[i] = (uint8_t)(nibble_at(cursor->stream, p + 2 * i) +
                                   16 * nibble_at(cursor->stream, p + 2 * i + 1));
    read->state = state;
    return po_packet_read(read->bytes, count, &read->state, &read->packet, &read->size);
}

/* A place qualifies when its packet checks and is the finish packet, or checks and is
   followed by another packet that checks: two checks in a row rarely happen by chance. */
static int qualifies(const merge_cursor *cursor, uint64_t p, uint16_t state) {
    merge_read first, second;
    if (merge_take_read(cursor, p, state, &first) != PO_OK) return 0;
    if (first.packet.tag == PO33_TAG_FINISH && first.packet.length == 0) return 1;
    return merge_take_read(cursor, p + 2 * first.size, first.state, &second) == PO_OK;
}

unsigned merge_search(const merge_cursor *cursor, uint16_t state, uint64_t *found) {
    const uint64_t p = cursor->position;
    unsigned hits = 0;
    for (uint64_t d = 0; d <= MERGE_SEARCH_NIBBLES; d++) {
        for (int side = 0; side < 2; side++) {
            if (side == 1 && (d < 1 || d > p)) continue;
            uint64_t candidate = side == 0 ? p + d : p - d;
            if (candidate > cursor->nibbles || cursor->nibbles - candidate < MERGE_MIN_NIBBLES)
                continue;
            if (!qualifies(cursor, candidate, state)) continue;
            if (++hits > 1) return 2;
            *found = candidate;
        }
    }
    return hits;
}

/* Whether merged packets i and j are the same packet (length and bytes). */
static int same_packet(const merge_body *body, size_t i, size_t j) {
    size_t end_i = i + 1 < body->packets ? body->offsets[i + 1] : body->length;
    size_t end_j = j + 1 < body->packets ? body->offsets[j + 1] : body->length;
    size_t length = end_i - body->offsets[i];
    return length == end_j - body->offsets[j] &&
           memcmp(body->bytes + body->offsets[i], body->bytes + body->offsets[j], length) == 0;
}

/* Whether every merged packet from first to the last equals the packet shift places before. */
static int repeats_from(const merge_body *body, size_t first, size_t shift) {
    for (size_t i = first; i < body->packets; i++)
        if (!same_packet(body, i, i - shift)) return 0;
    return 1;
}

int merge_tail_repeats(const merge_body *body, uint64_t a, uint64_t window) {
    const uint64_t *offset = body->offsets;
    /* Later repeats: packet a + s starts within the window after packet a. */
    for (size_t s = 1; a + s < body->packets && 2 * (offset[a + s] - offset[a]) <= window; s++)
        if (repeats_from(body, a + s, s)) return 1;
    /* Earlier ones: packet a - s starts within the window before packet a. */
    for (size_t s = 1; s <= a && 2 * (offset[a] - offset[a - s]) <= window; s++)
        if (repeats_from(body, a, s)) return 1;
    return 0;
}
