/*
** A PO-33 memory backup: its body (raw and coded), the index of its packets and the index of
** its objects (patterns and sounds).
**
** An object is one header packet naming a slot (0..255) followed by any number of data packets
** of the same kind; the object's data is the concatenation of their payloads in body order. A
** second header for a slot already present selects it again and its data is appended.
**
** A backup is built once, by po33_backup_from_coded or po33_backup_from_raw, and is immutable
** afterwards: its accessors may be used from several threads at once. Everything it holds was
** taken from the allocator it was built with and goes back there in po33_backup_free.
*/
#ifndef PO33_BACKUP_H
#define PO33_BACKUP_H

#include "po/po_alloc.h"
#include "po/po_packet.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Object kinds, also the index into PO33_DATA_TAG. */
#define PO33_KIND_PATTERN 0u
#define PO33_KIND_SOUND 1u
#define PO33_SLOT_COUNT 256u

/* The data tag of each object kind: pattern data, sound data. */
extern const uint16_t PO33_DATA_TAG[2];

typedef struct po33_backup po33_backup;

/* One entry of the packet index (16 bytes): where a packet is and what it carries. */
typedef struct po33_packet_entry {
    uint16_t tag;
    uint8_t length;
    uint16_t trailer;
    uint64_t offset;
} po33_packet_entry;

/* A view of one object, valid while its backup lives. */
typedef struct po33_object_info {
    uint32_t kind;
    uint32_t slot;
    uint64_t size;
    const uint8_t *data; /* null when size is 0 */
    uint64_t packet_count; /* data packets, empty ones included */
    uint64_t header_index; /* index of its first header packet in the packet index */
    uint32_t selected_again; /* 1 when a later header named the same slot again */
} po33_object_info;

/*
** Builds a backup from a coded body (as demodulated). Bytes after the finish packet are
** ignored. allocator may be null (process heap). report (may be null) tells how far the walk
** got. *out is cleared first and set only on success.
**
** Returns PO_OK; PO_ERR_INVALID for a null out, null coded bytes with a non-zero length or a
** half-filled allocator; PO_ERR_NO_MEMORY when an allocation fails; any walk failure of
** po_body_parse. On every failure nothing is left allocated.
**
** A body whose packets break the object rules (a header whose payload is not exactly one byte,
** or data before any header of its kind) still gives PO_OK: the backup is usable packet by
** packet, and po33_backup_objects_status reports PO_ERR_OBJECT_RULE.
*/
int32_t po33_backup_from_coded(const uint8_t *coded, size_t length,
                               const po_allocator *allocator, po33_backup **out,
                               po_body_report *report);

/*
** Builds a backup from a raw body, which must end exactly with its finish packet
** (PO_ERR_OBJECT_RULE otherwise). Null raw bytes are PO_ERR_INVALID. Otherwise as
** po33_backup_from_coded.
*/
int32_t po33_backup_from_raw(const uint8_t *raw, size_t length, const po_allocator *allocator,
                             po33_backup **out, po_body_report *report);

/* Releases a backup through the allocator that built it. Null is ignored. */
void po33_backup_free(po33_backup *backup);

/* The raw body and its length. A null backup gives null and 0 (length may be null). */
const uint8_t *po33_backup_raw_body(const po33_backup *backup, size_t *length);

/* The coded body and its length, as po33_backup_raw_body. */
const uint8_t *po33_backup_coded_body(const po33_backup *backup, size_t *length);

/* Number of packets in the body, start and finish included; 0 for null. */
uint64_t po33_backup_packet_count(const po33_backup *backup);

/*
** Copies the index-th packet entry to *entry. PO_ERR_INVALID for null pointers, PO_ERR_RANGE
** for index >= packet count.
*/
int32_t po33_backup_packet(const po33_backup *backup, uint64_t index, po33_packet_entry *entry);

/* PO_OK when the object index is sound, PO_ERR_OBJECT_RULE when not; PO_ERR_INVALID for null. */
int32_t po33_backup_objects_status(const po33_backup *backup);

/* Present objects of a kind; 0 for null, a kind above 1 or a broken object index. */
uint64_t po33_backup_object_count(const po33_backup *backup, uint32_t kind);

/*
** Fills *view with the object of a kind in a slot. Returns PO_ERR_INVALID for a null backup or
** view or a kind above 1; the objects status when it is not PO_OK; PO_ERR_RANGE for
** slot >= 256; PO_ERR_NOT_FOUND when the slot holds no object. On failure *view is cleared.
*/
int32_t po33_backup_object(const po33_backup *backup, uint32_t kind, uint32_t slot,
                           po33_object_info *view);

/*
** Fills *view with the n-th present object of a kind, counting in slot order from 0. Errors as
** po33_backup_object, with PO_ERR_RANGE when fewer than n + 1 objects exist.
*/
int32_t po33_backup_object_at(const po33_backup *backup, uint32_t kind, uint64_t n,
                              po33_object_info *view);

#ifdef __cplusplus
}
#endif

#endif
