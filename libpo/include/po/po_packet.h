/*
** Packets of a device backup body, and the walk over a whole body.
**
** A body is a chain of packets: tag (u16, little-endian), payload length n (u8), n payload bytes
** and a 2-byte trailer holding the rolling check state reached just before the trailer. One
** rolling state (a CRC-16 register, polynomial 0x1021) starts at PO_BODY_INITIAL_STATE at the
** first byte of the body and runs through every packet and trailer without reset.
**
** The coded body is what travels over the air: every byte, trailer included, is whitened by
** adding the low 8 bits of the rolling state before that byte. The raw body is the same stream
** with the whitening removed; both have the same length and packet offsets.
**
** Nothing here allocates. Every function returns a status code from po_core.h.
*/
#ifndef PO_PACKET_H
#define PO_PACKET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Rolling check state at the first byte of a body. */
#define PO_BODY_INITIAL_STATE 0x1D0Fu

/* Bytes around the payload: tag (2), length (1), trailer (2). */
#define PO_PACKET_OVERHEAD 5u
#define PO_PACKET_MAX_PAYLOAD 255u

/* Device numbers understood by the body walk. Only the PO-33 has a walkable body. */
#define PO_DEVICE_PO32 32
#define PO_DEVICE_PO33 33
#define PO_DEVICE_PO35 35

/* Tags of the PO-33 body. */
#define PO33_TAG_START 0x985Bu
#define PO33_TAG_FINISH 0x826Fu
#define PO33_TAG_PATTERN_HEADER 0xA041u
#define PO33_TAG_PATTERN_DATA 0xC498u
#define PO33_TAG_SOUND_HEADER 0x68B5u
#define PO33_TAG_SOUND_DATA 0xEF78u

/* One packet as delivered to walk callbacks. The payload is plain (unwhitened). */
typedef struct po_packet {
    uint16_t tag;
    uint8_t length;  /* payload length */
    uint16_t trailer; /* the check value read back, equal to the state before the trailer */
    uint64_t offset; /* of the packet's first byte in the body */
    uint8_t payload[PO_PACKET_MAX_PAYLOAD];
} po_packet;

/*
** How far a walk got. On success: the body length, the packet count (start and finish
** included), the rolling state after the last packet, and failing_offset 0. On failure:
** body_length and final_state 0, the packets accepted so far and the offset of the packet at
** which the walk stopped. po_packet_write reuses body_length for the size it wrote.
*/
typedef struct po_body_report {
    uint64_t body_length;
    uint64_t packet_count;
    uint64_t final_state;
    uint64_t failing_offset;
} po_body_report;

/*
** Called with every packet of a walk, the start packet included, after its check passed.
** A non-zero answer stops the walk with PO_ERR_CANCELLED.
*/
typedef int32_t (*po_packet_callback)(const po_packet *packet, void *context);

/*
** Writes one coded packet (tag, n, payload, trailer, all whitened) to output and advances
** *state through it. Returns PO_ERR_INVALID for a null state or output or a null payload with
** n > 0, PO_ERR_RANGE when n >= 256, PO_ERR_BUFFER_SMALL when capacity < n + 5; in those cases
** nothing is written and *state is unchanged. On success report->body_length (when report is
** not null; its other fields are cleared) receives the packet size n + 5.
*/
int32_t po_packet_write(uint16_t *state, uint16_t tag, const uint8_t *payload, size_t n,
                        uint8_t *output, size_t capacity, po_body_report *report);

/*
** Reads and checks one coded packet at the start of bytes. On success fills *packet (offset 0;
** the caller knows where it read), stores n + 5 in *size and advances *state past the trailer.
** Returns PO_ERR_INVALID for a null packet, size or state pointer, or null bytes with a
** non-zero length; PO_ERR_TRUNCATED when fewer than 3 bytes, or fewer than n + 5, are present;
** PO_ERR_CHECK when the trailer differs from the rolling state. On failure *state is left as
** it was, so the caller can retry from the same place.
*/
int32_t po_packet_read(const uint8_t *bytes, size_t length, uint16_t *state, po_packet *packet,
                       size_t *size);

/*
** Whitens length bytes from input into output (they may be the same buffer) and advances
** *state by the plain bytes. A null state whitens from PO_BODY_INITIAL_STATE and reports
** nothing. Returns PO_ERR_INVALID, doing nothing, when a buffer is null and length is not 0.
*/
int32_t po_whiten_bytes(uint16_t *state, const uint8_t *input, uint8_t *output, size_t length);

/*
** Walks a coded body of the given device from its start packet to its finish packet. Bytes
** after the finish packet are not looked at. When raw is not null the unwhitened packets are
** written there at their own offsets (raw_capacity bytes available); a packet that is wholly
** present but would not fit gives PO_ERR_BUFFER_SMALL. Each checked packet goes to callback
** when one is given. report (may be null) tells how far the walk got.
**
** Returns PO_OK; PO_ERR_UNSUPPORTED for devices 32 and 35; PO_ERR_INVALID for any other
** device or null bytes with a non-zero length; PO_ERR_TRUNCATED when the input ends before the
** finish packet (also for an empty input); PO_ERR_CHECK for a trailer that does not match;
** PO_ERR_NO_START when the first packet is not the start packet; PO_ERR_CANCELLED when the
** callback asked to stop.
*/
int32_t po_body_parse(int32_t device, const uint8_t *coded, size_t length, uint8_t *raw,
                      size_t raw_capacity, po_packet_callback callback, void *context,
                      po_body_report *report);

/*
** Checks a raw body (every trailer against the rolling state of the plain bytes) and writes
** its coded form to output. The finish packet must end exactly at the end of the input, else
** PO_ERR_OBJECT_RULE with report->failing_offset set to the walked body length. Returns
** PO_ERR_INVALID for null input or output, PO_ERR_BUFFER_SMALL when capacity < length, and
** otherwise the walk's own failure as po_body_parse would give it.
*/
int32_t po_body_encode(int32_t device, const uint8_t *raw, size_t length, uint8_t *output,
                       size_t capacity, po_body_report *report);

#ifdef __cplusplus
}
#endif

#endif
