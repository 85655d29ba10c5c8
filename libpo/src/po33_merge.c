/*
** Merging takes of one backup: the walk over all takes in step, packet by packet.
*/
#include "po33_merge_internal.h"

#include "po/po_core.h"

#include <string.h>

/* Assembles one coded body from several takes by walking their streams in step, one packet at a
   time. Each round searches again for takes that lost their place, reads the next packet from the
   aligned ones, requires the intact reads to agree, appends one of them and moves the cursors on.
   A packet damaged in one take can thus come from another, as long as a trusted take supplies it.
   The shared state is the merger: cursors, merged body, optional list of copies, and report. At
   the finish packet the merged body is built into a backup, and the copies get their frame
   positions. */
#define BODY_INITIAL_CAPACITY ((size_t)65536)
/* Counted in elements, for both the packet offsets and the list of copies. */
#define LIST_INITIAL_CAPACITY ((size_t)4096)

/* Everything one merge holds. */
typedef struct merger {
    po_allocator heap;
    const po33_take *const *takes;
    size_t count;
    merge_cursor cursor[PO33_MERGE_MAX_TAKES];
    merge_body body;
    int want_copies;
    po33_merge_copy *copies;
    size_t copy_count;
    size_t copy_capacity;
    po33_merge_report *report;
} merger;

/* Grows an array of element_size elements to hold at least needed, doubling from initial and
   never beyond limit elements (0: no limit). */
static int32_t grow(const po_allocator *heap, void **array, size_t *capacity, size_t needed,
                    size_t element_size, size_t initial, size_t limit) {
    if (needed <= *capacity) return PO_OK;
    /* Starting from 65536, a need of 200000 doubles twice to 262144. Near the top the doubling
       settles at SIZE_MAX instead of wrapping, so the loop ends. */
    size_t next = *capacity != 0 ? *capacity : initial;
    while (next < needed) next = next > SIZE_MAX / 2 ? SIZE_MAX : 2 * next;
    /* The cap may fall below needed, so a caller passing a limit must check it first, as
       append_packet does with the budget. */
    if (limit != 0 && next > limit) next = limit;
    size_t bytes;
    if (po_mul_size(next, element_size, &bytes) != PO_OK) return PO_ERR_NO_MEMORY;
    /* The old array is released only after the new one is filled, so a failed allocation leaves
       array and capacity as they were. */
    void *grown = po_alloc(heap, bytes);
    if (grown == NULL) return PO_ERR_NO_MEMORY;
    if (*array != NULL) memcpy(grown, *array, *capacity * element_size);
    po_free(heap, *array);
    *array = grown;
    *capacity = next;
    return PO_OK;
}

/* Appends the reference packet to the merged body. */
static int32_t append_packet(merger *m, const merge_read *reference) {
    merge_body *body = &m->body;
    /* Length never exceeds the budget, so this subtraction cannot wrap, whereas adding the two
       sizes might. */
    if (reference->size > body->budget - body->length) return PO_ERR_BUDGET;
    int32_t status = grow(&m->heap, (void **)&body->bytes, &body->capacity,
                          body->length + reference->size, 1, BODY_INITIAL_CAPACITY, body->budget);
    if (status == PO_OK)
        status = grow(&m->heap, (void **)&body->offsets, &body->offsets_capacity,
                      body->packets + 1, sizeof(uint64_t), LIST_INITIAL_CAPACITY, 0);
    if (status != PO_OK) return status;
    memcpy(body->bytes + body->length, reference->bytes, reference->size);
    /* Records the length before it grows, which is where this packet starts. */
    body->offsets[body->packets++] = body->length;
    body->length += reference->size;
    return PO_OK;
}

/* Must run before append_packet and advance: until then the body length is the packet's offset and
   the cursor still stands at the packet's first nibble. */
static int32_t add_copy(merger *m, uint64_t packet, size_t take, uint64_t length, int reference) {
    int32_t status = grow(&m->heap, (void **)&m->copies, &m->copy_capacity, m->copy_count + 1,
                          sizeof(po33_merge_copy), LIST_INITIAL_CAPACITY, 0);
    if (status != PO_OK) return status;
    po33_merge_copy *copy = &m->copies[m->copy_count++];
    copy->packet_index = packet;
    copy->take_index = take;
    copy->body_offset = m->body.length;
    copy->packet_length = length;
    copy->nibble_position = m->cursor[take].position;
    copy->reference = reference ? 1u : 0u;
    /* Placeholders until finish converts nibble positions to frames. */
    copy->start_frame = copy->end_frame = -1;
    return PO_OK;
}

/* Fails the merge at the current packet, blaming a take. */
static int32_t fail(merger *m, int32_t status, uint64_t take) {
    /* The number of packets merged so far is also the index of the one being worked on. */
    m->report->failing_packet = m->body.packets;
    m->report->packets = m->body.packets;
    m->report->failing_take = take;
    return status;
}

/* Gives every lost take a chance to find its place again. */
static int32_t resynchronise(merger *m, uint16_t state) {
    for (size_t t = 0; t < m->count; t++) {
        merge_cursor *c = &m->cursor[t];
        if (c->state != TAKE_LOST) continue;
        uint64_t found = 0;
        unsigned hits = merge_search(c, state, &found);
        /* Only a unique place is taken. With two or more candidates the take stays lost, without
           failing the merge, and is searched again at the next packet. */
        if (hits == 1) {
            /* The move can go either way, so the distance is taken without a sign; restore_trust
               widens its window by it. */
            c->jump = found > c->position ? found - c->position : c->position - found;
            c->position = found;
            c->state = TAKE_ALIGNED;
            c->misses = 0;
            c->trusted = 0;
            /* This names the packet about to be read, so its entry in body.offsets exists only
               after append_packet has run. */
            c->resync_packet = m->body.packets;
            m->report->realignments++;
        } else if (hits == 0) {
            /* A lost cursor keeps moving and may pass the end of its stream; the first test keeps
               the subtraction from wrapping. */
            if (c->position > c->nibbles || c->nibbles - c->position < MERGE_MIN_NIBBLES)
                c->state = TAKE_EXHAUSTED;
            else if (c->misses > MERGE_MAX_MISSES)
                return fail(m, PO_ERR_REALIGN, t);
        }
    }
    return PO_OK;
}

/*
** Reads the next packet from every aligned take, trusted ones first. The first intact read is
** the reference; every other intact read must equal it. supplied[t] tells who had it intact.
*/
static int32_t read_packet(merger *m, uint16_t state, merge_read *reference, int *supplied,
                           size_t *suppliers, size_t *reference_take) {
    merge_read read;
    int have_reference = 0, trusted_supplied = 0, any_tried = 0;
    *suppliers = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (size_t t = 0; t < m->count; t++) {
            merge_cursor *c = &m->cursor[t];
            /* Cleared for every take in the first pass, ahead of the skip below, and kept in the
               second so that trusted results survive. */
            supplied[t] = pass == 0 ? 0 : supplied[t];
            if (c->state != TAKE_ALIGNED || c->trusted != (pass == 0)) continue;
            any_tried = 1;
            /* Reads go into the reference until one succeeds, then into scratch space, so a later
               read cannot overwrite the packet to be merged. */
            merge_read *target = have_reference ? &read : reference;
            /* A failed read is not an error yet: supplied stays 0, and advance then marks the take
               as lost. */
            if (merge_take_read(c, c->position, state, target) != PO_OK) continue;
            if (have_reference && (read.size != reference->size ||
                                   memcmp(read.bytes, reference->bytes, read.size) != 0))
                return fail(m, PO_ERR_DIFFERENT_BACKUPS, t);
            if (!have_reference) *reference_take = t;
            have_reference = 1;
            supplied[t] = 1;
            (*suppliers)++;
            trusted_supplied |= c->trusted;
        }
    }
    /* Untrusted takes alone are not enough, even if they read the packet intact, since they may
       sit at a wrong repeat. The take index m->count, one past the last, blames no single take. */
    if (!trusted_supplied)
        return fail(m, any_tried ? PO_ERR_BROKEN_EVERYWHERE : PO_ERR_REALIGN, m->count);
    return PO_OK;
}

/* Trust comes back to a re-synchronised take once the stream since then cannot be a repeat
   that it merely happens to match at the wrong place. */
static void restore_trust(merger *m, const int *supplied) {
    for (size_t t = 0; t < m->count; t++) {
        merge_cursor *c = &m->cursor[t];
        if (c->trusted || !supplied[t]) continue;
        /* After a jump of 100 nibbles the window is 4196, so at least 2099 bytes must be merged
           from the re-synchronisation packet on (4198 nibbles) before trust can return. */
        uint64_t window = c->jump + MERGE_SEARCH_NIBBLES;
        uint64_t grown = 2 * (uint64_t)(m->body.length - m->body.offsets[c->resync_packet]);
        if (grown > window && !merge_tail_repeats(&m->body, c->resync_packet, window))
            c->trusted = 1;
    }
}

/* Moves every take on by the packet just merged; takes that did not carry it are lost. */
static void advance(merger *m, const int *supplied, size_t size) {
    for (size_t t = 0; t < m->count; t++) {
        merge_cursor *c = &m->cursor[t];
        if (c->state == TAKE_EXHAUSTED) continue;
        if (c->state == TAKE_ALIGNED && !supplied[t]) {
            c->state = TAKE_LOST;
            /* The packet that lost the take counts as the first miss, so the limit of 63 is passed
               once 64 merged packets went by without it. */
            c->misses = 1;
        } else if (c->state == TAKE_LOST) {
            c->misses++;
        }
        /* Lost takes move by the same distance, which keeps their position a usable centre for the
           next search. A cursor that would overflow is retired instead. */
        if (c->position > UINT64_MAX - 2 * (uint64_t)size)
            c->state = TAKE_EXHAUSTED;
        else
            c->position += 2 * (uint64_t)size;
    }
}

/* Builds the backup from the merged body and places every copy in its recording. */
static int32_t finish(merger *m, po33_backup **out) {
    po_body_report walk;
    /* A broken object rule does not by itself fail the merge, because the backup records it in its
       own status. */
    int32_t status = po33_backup_from_coded(m->body.bytes, m->body.length, &m->heap, out, &walk);
    if (status != PO_OK) return fail(m, status, 0);
    /* A walk that stops short of the merged length would leave merged packets out of the backup,
       so that result is released and refused. */
    if (walk.body_length != m->body.length) {
        po33_backup_free(*out);
        *out = NULL;
        return fail(m, PO_ERR_OBJECT_RULE, 0);
    }
    for (size_t i = 0; i < m->copy_count; i++) {
        po33_merge_copy *copy = &m->copies[i];
        const po33_take *take = m->takes[copy->take_index];
        copy->start_frame = po33_take_nibble_frame(take, copy->nibble_position);
        /* Lengths are in bytes and positions in nibbles: a 7-byte packet at nibble 100 ends at
           114. */
        copy->end_frame =
            po33_take_nibble_frame(take, copy->nibble_position + 2 * copy->packet_length);
    }
    m->report->packets = m->body.packets;
    m->report->body_bytes = m->body.length;
    m->report->failing_packet = 0;
    m->report->failing_take = 0;
    return PO_OK;
}

static int32_t merge_streams(merger *m, po33_backup **out) {
    /* One rolling state serves all takes, because they are expected to carry the same coded
       stream; it moves on only with the accepted reference packet. */
    uint16_t state = PO_BODY_INITIAL_STATE;
    int supplied[PO33_MERGE_MAX_TAKES];
    merge_read reference;
    for (;;) {
        int32_t status = resynchronise(m, state);
        size_t suppliers = 0, reference_take = 0;
        if (status == PO_OK)
            status = read_packet(m, state, &reference, supplied, &suppliers, &reference_take);
        if (status != PO_OK) return status;
        const po_packet *packet = &reference.packet;
        /* Checked before anything is appended, so a merge that does not open with an empty start
           packet fails at packet 0. */
        if (m->body.packets == 0 && (packet->tag != PO33_TAG_START || packet->length != 0))
            return fail(m, PO_ERR_NO_START, 0);
        for (size_t t = 0; t < m->count && m->want_copies; t++) {
            if (!supplied[t]) continue;
            status = add_copy(m, m->body.packets, t, reference.size, t == reference_take);
            if (status != PO_OK) return fail(m, status, 0);
        }
        status = append_packet(m, &reference);
        if (status != PO_OK) return fail(m, status, 0);
        state = reference.state;
        /* Has to follow append_packet, since it measures the merged length including this packet
           and reads the offset stored for it. */
        restore_trust(m, supplied);
        m->report->packets = m->body.packets;
        m->report->failing_packet = m->body.packets;
        if (suppliers == 1) m->report->single_copy_packets++;
        advance(m, supplied, reference.size);
        if (packet->tag == PO33_TAG_FINISH && packet->length == 0 && m->body.packets > 1)
            return finish(m, out);
    }
}

int32_t po33_backup_merge_takes(const po33_take *const *takes, size_t count,
                                const po_allocator *allocator, po33_backup **out,
                                po33_merge_report *report, po33_merge_copy **copies,
                                size_t *copy_count) {
    po33_merge_report local;
    po33_merge_report *r = report != NULL ? report : &local;
    memset(r, 0, sizeof *r);
    if (out != NULL) *out = NULL;
    if (copies != NULL) *copies = NULL;
    if (copy_count != NULL) *copy_count = 0;
    /* Preset so that the early returns below report invalid arguments; nothing has been allocated
       at those points. */
    r->status = PO_ERR_INVALID;
    if (out == NULL || (copies != NULL && copy_count == NULL) || takes == NULL || count < 1 ||
        count > PO33_MERGE_MAX_TAKES)
        return r->status;

    merger m;
    memset(&m, 0, sizeof m);
    if (po_allocator_resolve(allocator, &m.heap) != PO_OK) return r->status;
    m.takes = takes;
    m.count = count;
    m.report = r;
    m.want_copies = copies != NULL;
    size_t longest = 0;
    for (size_t t = 0; t < count; t++) {
        if (takes[t] == NULL) return r->status;
        size_t length = 0;
        const uint8_t *stream = po33_take_coded(takes[t], &length);
        /* The bound keeps the doubling into nibbles far from 64-bit overflow. */
        if ((stream == NULL && length != 0) || (uint64_t)length > (UINT64_C(1) << 62) - 1)
            return r->status;
        merge_cursor *c = &m.cursor[t];
        /* The stream is borrowed from the take, so the takes must stay alive during the merge. */
        c->stream = stream;
        c->nibbles = 2 * (uint64_t)length;
        c->state = TAKE_ALIGNED;
        c->trusted = 1;
        if (length > longest) longest = length;
    }
    /* Bounds the merged body: if the longest take has 10000 bytes, merging stops with
       PO_ERR_BUDGET beyond 24096. */
    m.body.budget = 2 * longest + 4096;

    r->status = merge_streams(&m, out);
    /* The backup holds its own copy of the body, so the working buffers go whatever the outcome. */
    po_free(&m.heap, m.body.bytes);
    po_free(&m.heap, m.body.offsets);
    /* On success the list passes to the caller, who releases it with po33_merge_copies_free and
       the same allocator. */
    if (r->status == PO_OK && copies != NULL) {
        *copies = m.copies;
        *copy_count = m.copy_count;
    } else {
        po_free(&m.heap, m.copies);
    }
    return r->status;
}

void po33_merge_copies_free(po33_merge_copy *copies, const po_allocator *allocator) {
    po_allocator heap;
    if (copies == NULL || po_allocator_resolve(allocator, &heap) != PO_OK) return;
    po_free(&heap, copies);
}
