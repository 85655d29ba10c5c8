/*
** The PO-33 backup record: both bodies, the packet index and the object index.
*/
#include "po/po33_backup.h"

#include "po/po_core.h"

#include <string.h>

/* Turns a coded or raw PO-33 body into one record that owns both forms of the body, an index of
   its packets and a table of objects per kind. A coded body is walked twice: once to validate and
   measure it, then over the record's own copy to decode it and fill the index. The object tables
   come from that index, sizes first and payload copies second, so that one buffer can hold all
   payloads. A raw body is encoded first and then takes the same path. The accessors only read the
   record and hand out pointers into it, which last until po33_backup_free. */
const uint16_t PO33_DATA_TAG[2] = {PO33_TAG_PATTERN_DATA, PO33_TAG_SOUND_DATA};

/* Both tag tables are indexed by kind, so their entry order must match the PO33_KIND_ values. */
static const uint16_t header_tag[2] = {PO33_TAG_PATTERN_HEADER, PO33_TAG_SOUND_HEADER};

/* An all-zero entry means the slot is absent. Sizes and packet counts build up while the index is
   scanned; data_offset can only be set once all sizes are known. */
typedef struct object_entry {
    uint64_t size;
    uint64_t data_offset; /* into object_data */
    uint64_t packet_count;
    /* Index of the first header that chose this slot; later headers for it leave this value alone. */
    uint64_t header_index;
    uint32_t present;
    /* Set when a further header picks a slot already present, whose data then continues the same
       object. */
    uint32_t selected_again;
} object_entry;

struct po33_backup {
    po_allocator allocator;
    uint8_t *raw;
    uint8_t *coded;
    size_t length;
    po33_packet_entry *packets;
    uint64_t packet_count;
    /* PO_OK, or the rule that failed; after a failure the tables are zero and object_data stays
       NULL, while the bodies and the packet index remain usable. */
    int32_t objects_status;
    object_entry objects[2][PO33_SLOT_COUNT];
    uint64_t object_count[2];
    uint8_t *object_data;
};

/* Releases whatever a (possibly half-built) backup holds, then the record itself. */
static void backup_release(po33_backup *backup) {
    /* The allocator lives inside the record that the last call frees, so a copy has to drive the
       releases. */
    po_allocator allocator = backup->allocator;
    po_free(&allocator, backup->object_data);
    po_free(&allocator, backup->packets);
    po_free(&allocator, backup->coded);
    po_free(&allocator, backup->raw);
    po_free(&allocator, backup);
}

/* Walk callback filling the packet index; it never stores more entries than were allocated. */
typedef struct index_collector {
    po33_packet_entry *entries;
    uint64_t capacity;
    uint64_t collected;
} index_collector;

static int32_t collect_packet(const po_packet *packet, void *context) {
    index_collector *collector = context;
    if (collector->collected < collector->capacity) {
        po33_packet_entry *entry = &collector->entries[collector->collected];
        entry->tag = packet->tag;
        entry->length = packet->length;
        entry->trailer = packet->trailer;
        entry->offset = packet->offset;
    }
    /* Counts past the capacity too, so that backup_build can tell a surplus of packets from an
       exact fit. */
    collector->collected++;
    return 0;
}

/*
** Sizes every object of one kind from the packet index. Returns PO_ERR_OBJECT_RULE for a
** header whose payload is not one byte or data before any header of the kind.
*/
static int32_t index_objects(po33_backup *backup, uint32_t kind) {
    /* No header seen yet. Each kind tracks its own current slot, so a pattern header never opens a
       sound object. */
    int current = -1;
    for (uint64_t i = 0; i < backup->packet_count; i++) {
        const po33_packet_entry *packet = &backup->packets[i];
        if (packet->tag == header_tag[kind]) {
            if (packet->length != 1) return PO_ERR_OBJECT_RULE;
            /* The payload starts three bytes into the raw packet, and the length check above makes
               sure its one byte exists. That byte is the slot number, 0 to 255. */
            current = backup->raw[packet->offset + 3];
            object_entry *object = &backup->objects[kind][current];
            /* A repeated header neither counts as a new object nor resets the old one. Headers 5,
               7, 5 followed by 10, 20 and 30 data bytes give slot 5 a size of 40, slot 7 a size of
               20 and an object count of 2. */
            if (object->present) {
                object->selected_again = 1;
            } else {
                object->present = 1;
                object->header_index = i;
                backup->object_count[kind]++;
            }
        } else if (packet->tag == PO33_DATA_TAG[kind]) {
            if (current < 0) return PO_ERR_OBJECT_RULE;
            backup->objects[kind][current].size += packet->length;
            backup->objects[kind][current].packet_count++;
        }
    }
    return PO_OK;
}

/* Copies the data payloads of one kind to the end of their object's region, in body order. */
static void gather_objects(po33_backup *backup, uint32_t kind) {
    /* Bytes already copied per slot, so an object resumed after another one continues where it
       stopped. With headers 5, 7, 5 and data of 10, 20 and 30 bytes, the last 30 land at slot 5's
       data_offset + 10. */
    uint64_t filled[PO33_SLOT_COUNT] = {0};
    int current = -1;
    for (uint64_t i = 0; i < backup->packet_count; i++) {
        const po33_packet_entry *packet = &backup->packets[i];
        if (packet->tag == header_tag[kind]) {
            /* Needs no checks of its own: index_objects has already accepted this index, so
               headers have one payload byte and data follows a header. Run this only after that
               pass succeeded. */
            current = backup->raw[packet->offset + 3];
        } else if (packet->tag == PO33_DATA_TAG[kind] && packet->length > 0) {
            const object_entry *object = &backup->objects[kind][current];
            memcpy(backup->object_data + object->data_offset + filled[current],
                   backup->raw + packet->offset + 3, packet->length);
            filled[current] += packet->length;
        }
    }
}

/*
** Builds the object index and the object data buffer. A broken object rule is not a failure
** of the backup: it leaves empty tables and the rule's status. Only a failed allocation of the
** data buffer is returned.
*/
static int32_t build_objects(po33_backup *backup) {
    int32_t status = index_objects(backup, PO33_KIND_PATTERN);
    if (status == PO_OK) status = index_objects(backup, PO33_KIND_SOUND);
    if (status != PO_OK) {
        /* The failure can come after some slots, or the whole pattern kind, were filled in, so
           both kinds are wiped rather than leaving partial sizes and counts. */
        memset(backup->objects, 0, sizeof backup->objects);
        memset(backup->object_count, 0, sizeof backup->object_count);
        backup->objects_status = status;
        return PO_OK;
    }

    /* Pattern slots 0..255, then sound slots 0..255, back to back. The total cannot exceed the
       body length, so the sums do not overflow. */
    uint64_t total = 0;
    /* A running sum turns sizes into offsets: sizes 10, 0 and 20 in the first three slots give
       offsets 0, 10 and 10, and the fourth slot starts at 30. The empty slot shares its offset
       with its neighbour. */
    for (uint32_t kind = 0; kind < 2; kind++) {
        for (uint32_t slot = 0; slot < PO33_SLOT_COUNT; slot++) {
            backup->objects[kind][slot].data_offset = total;
            total += backup->objects[kind][slot].size;
        }
    }
    backup->object_data = po_alloc(&backup->allocator, (size_t)total);
    if (backup->object_data == NULL) return PO_ERR_NO_MEMORY;
    gather_objects(backup, PO33_KIND_PATTERN);
    gather_objects(backup, PO33_KIND_SOUND);
    backup->objects_status = PO_OK;
    return PO_OK;
}

/* Allocates the record and its three body-sized buffers; on failure releases what was made. */
static int32_t backup_allocate(const po_allocator *allocator, size_t length, uint64_t packets,
                               po33_backup **out) {
    size_t index_bytes;
    /* The packet count is 64 bits wide, so it is compared with SIZE_MAX before the cast could cut
       it short. */
    if (packets > SIZE_MAX ||
        po_mul_size((size_t)packets, sizeof(po33_packet_entry), &index_bytes) != PO_OK)
        return PO_ERR_NO_MEMORY;
    po33_backup *backup = po_alloc(allocator, sizeof *backup);
    if (backup == NULL) return PO_ERR_NO_MEMORY;
    /* Zeroed pointers let backup_release run on a record whose buffers were only partly allocated. */
    memset(backup, 0, sizeof *backup);
    backup->allocator = *allocator;
    backup->raw = po_alloc(allocator, length);
    backup->coded = po_alloc(allocator, length);
    backup->packets = po_alloc(allocator, index_bytes);
    if (backup->raw == NULL || backup->coded == NULL || backup->packets == NULL) {
        backup_release(backup);
        return PO_ERR_NO_MEMORY;
    }
    backup->length = length;
    backup->packet_count = packets;
    *out = backup;
    return PO_OK;
}

/* Builds a backup from a validated-on-the-way coded body; allocator already resolved. */
static int32_t backup_build(const uint8_t *coded, size_t length, const po_allocator *allocator,
                            po33_backup **out, po_body_report *report) {
    /* The first walk has no output buffer and no callback; it is run for its verdict and for the
       body length and packet count that size the allocations. */
    int32_t status =
        po_body_parse(PO_DEVICE_PO33, coded, length, NULL, 0, NULL, NULL, report);
    if (status != PO_OK) return status;
    size_t body_length = (size_t)report->body_length;

    po33_backup *backup = NULL;
    status = backup_allocate(allocator, body_length, report->packet_count, &backup);
    if (status != PO_OK) return status;

    /* Second walk, over our own copy: fills the raw body and the packet index. */
    memcpy(backup->coded, coded, body_length);
    /* Capacity equals the count from the first walk, so the callback cannot write beyond the
       index. */
    index_collector collector = {backup->packets, backup->packet_count, 0};
    status = po_body_parse(PO_DEVICE_PO33, backup->coded, body_length, backup->raw, body_length,
                           collect_packet, &collector, report);
    /* Fewer packets than counted would leave index entries unfilled, and more would have been
       dropped, so only an exact match is accepted. */
    if (status == PO_OK && collector.collected != backup->packet_count)
        status = PO_ERR_OBJECT_RULE;
    if (status == PO_OK) status = build_objects(backup);
    if (status != PO_OK) {
        backup_release(backup);
        return status;
    }
    *out = backup;
    return PO_OK;
}

int32_t po33_backup_from_coded(const uint8_t *coded, size_t length,
                               const po_allocator *allocator, po33_backup **out,
                               po_body_report *report) {
    po_body_report local;
    if (report == NULL) report = &local;
    /* The report and then *out are cleared before the arguments are judged, so a caller never
       reads stale values after a rejected call. */
    memset(report, 0, sizeof *report);
    if (out == NULL) return PO_ERR_INVALID;
    *out = NULL;
    /* NULL is accepted here only with a zero length, and the parser then decides the outcome. */
    if (coded == NULL && length != 0) return PO_ERR_INVALID;
    po_allocator resolved;
    if (po_allocator_resolve(allocator, &resolved) != PO_OK) return PO_ERR_INVALID;
    return backup_build(coded, length, &resolved, out, report);
}

int32_t po33_backup_from_raw(const uint8_t *raw, size_t length, const po_allocator *allocator,
                             po33_backup **out, po_body_report *report) {
    po_body_report local;
    if (report == NULL) report = &local;
    memset(report, 0, sizeof *report);
    if (out == NULL) return PO_ERR_INVALID;
    *out = NULL;
    if (raw == NULL) return PO_ERR_INVALID;
    po_allocator resolved;
    if (po_allocator_resolve(allocator, &resolved) != PO_OK) return PO_ERR_INVALID;

    /* A temporary buffer: backup_build copies what it needs into the record, so this one is freed
       on success and failure alike. */
    uint8_t *coded = po_alloc(&resolved, length);
    if (coded == NULL) return PO_ERR_NO_MEMORY;
    int32_t status = po_body_encode(PO_DEVICE_PO33, raw, length, coded, length, report);
    /* The same report is passed on, so after a successful encode it describes the walk over the
       coded body. */
    if (status == PO_OK) status = backup_build(coded, length, &resolved, out, report);
    po_free(&resolved, coded);
    return status;
}

void po33_backup_free(po33_backup *backup) {
    if (backup != NULL) backup_release(backup);
}

/* The pointer belongs to the record and must not be freed by the caller. */
const uint8_t *po33_backup_raw_body(const po33_backup *backup, size_t *length) {
    if (length != NULL) *length = backup != NULL ? backup->length : 0;
    return backup != NULL ? backup->raw : NULL;
}

const uint8_t *po33_backup_coded_body(const po33_backup *backup, size_t *length) {
    if (length != NULL) *length = backup != NULL ? backup->length : 0;
    return backup != NULL ? backup->coded : NULL;
}

uint64_t po33_backup_packet_count(const po33_backup *backup) {
    return backup != NULL ? backup->packet_count : 0;
}

int32_t po33_backup_packet(const po33_backup *backup, uint64_t index, po33_packet_entry *entry) {
    if (backup == NULL || entry == NULL) return PO_ERR_INVALID;
    if (index >= backup->packet_count) return PO_ERR_RANGE;
    *entry = backup->packets[index];
    return PO_OK;
}

int32_t po33_backup_objects_status(const po33_backup *backup) {
    return backup != NULL ? backup->objects_status : PO_ERR_INVALID;
}

/* Zero can mean no objects, a bad argument or a broken object rule; po33_backup_objects_status
   separates the last case from the first. */
uint64_t po33_backup_object_count(const po33_backup *backup, uint32_t kind) {
    if (backup == NULL || kind > PO33_KIND_SOUND || backup->objects_status != PO_OK) return 0;
    return backup->object_count[kind];
}

static void fill_view(const po33_backup *backup, uint32_t kind, uint32_t slot,
                      po33_object_info *view) {
    const object_entry *object = &backup->objects[kind][slot];
    view->kind = kind;
    view->slot = slot;
    view->size = object->size;
    /* An empty object has the offset of whatever follows it, so it gets NULL instead of a pointer
       to another object's bytes. */
    view->data = object->size > 0 ? backup->object_data + object->data_offset : NULL;
    view->packet_count = object->packet_count;
    view->header_index = object->header_index;
    view->selected_again = object->selected_again;
}

/* The checks both object accessors share; clears the view on any failure. */
static int32_t object_access_status(const po33_backup *backup, uint32_t kind,
                                    po33_object_info *view) {
    if (view != NULL) memset(view, 0, sizeof *view);
    if (backup == NULL || view == NULL || kind > PO33_KIND_SOUND) return PO_ERR_INVALID;
    return backup->objects_status;
}

int32_t po33_backup_object(const po33_backup *backup, uint32_t kind, uint32_t slot,
                           po33_object_info *view) {
    int32_t status = object_access_status(backup, kind, view);
    if (status != PO_OK) return status;
    if (slot >= PO33_SLOT_COUNT) return PO_ERR_RANGE;
    /* A slot within range but without a header is reported apart from a slot number that is too
       large. */
    if (!backup->objects[kind][slot].present) return PO_ERR_NOT_FOUND;
    fill_view(backup, kind, slot, view);
    return PO_OK;
}

/* Here n counts present slots in ascending slot order, not in body order. With slots 3 and 9
   present, n = 1 gives slot 9 and n = 2 gives PO_ERR_RANGE. */
int32_t po33_backup_object_at(const po33_backup *backup, uint32_t kind, uint64_t n,
                              po33_object_info *view) {
    int32_t status = object_access_status(backup, kind, view);
    if (status != PO_OK) return status;
    uint64_t seen = 0;
    for (uint32_t slot = 0; slot < PO33_SLOT_COUNT; slot++) {
        if (!backup->objects[kind][slot].present) continue;
        if (seen == n) {
            fill_view(backup, kind, slot, view);
            return PO_OK;
        }
        seen++;
    }
    return PO_ERR_RANGE;
}
