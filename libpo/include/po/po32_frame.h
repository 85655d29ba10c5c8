/*
** PO-32 frame and packet layer.
**
** A transfer is a byte stream called a frame: 124 bytes of 0x55, the four synchronisation bytes
** 0x14 0x19 0x9D 0xCF, a run of packets, and a five-byte tail. Each packet is
**
**     tag (u16, low byte first) | length L (u8) | L payload bytes | check (u16, low byte first)
**
** Every byte after the synchronisation word runs through one CRC-16 register (polynomial 0x1021,
** start value 0x1D0F, never reset between packets). The register does two jobs: its value after
** a packet's payload is that packet's check value, and its low byte, taken before each byte is
** fed, is added to that byte on the wire ("whitening") so long runs of equal bytes still carry
** phase changes. The receiver subtracts the same low byte and feeds the recovered data byte.
**
** Every function here is a pure function of its arguments and of the running state it is handed;
** nothing allocates and nothing keeps state between calls.
*/
#ifndef PO32_FRAME_H
#define PO32_FRAME_H

#include "po/po_core.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO32_PREAMBLE_SIZE 128u /* 124 bytes of 0x55 then the synchronisation word */
#define PO32_TAIL_SIZE 5u
#define PO32_MIN_FRAME_SIZE 133u /* preamble and tail, no packets */
#define PO32_PACKET_OVERHEAD 5u  /* tag, length, two check bytes */
#define PO32_MAX_PAYLOAD 255u
#define PO32_CRC_INIT 0x1D0Fu

#define PO32_TAG_PATCH 0x37B2u
#define PO32_TAG_PATTERN 0xD022u
#define PO32_TAG_STATE 0x505Au
#define PO32_TAG_KNOB 0xA354u
#define PO32_TAG_MARKER 0x4AB4u
#define PO32_TAG_UNNAMED 0xB892u /* accepted and skipped; its payload has no known meaning */
#define PO32_TAG_TAIL 0x71C3u
#define PO32_TAG_COUNT 6

/* The 128 constant bytes that open every frame; neither whitened nor covered by the CRC. */
extern const uint8_t PO32_PREAMBLE[PO32_PREAMBLE_SIZE];

/* One row of the tag table: the payload lengths a packet of this tag may have. */
typedef struct po32_tag_spec {
    uint16_t tag;
    uint8_t min_length;
    uint8_t max_length;
    const char *name;
} po32_tag_spec;

/* Rows in a fixed order: patch, pattern, state, knob, marker, unnamed. */
extern const po32_tag_spec po32_tag_specs[PO32_TAG_COUNT];

/* One packet as it travels between the framing code, the payload codecs and their callers. */
typedef struct po32_packet {
    uint16_t tag;
    uint64_t start;  /* offset of the packet's first byte in its frame (filled by readers) */
    uint64_t length; /* payload length */
    uint8_t payload[256];
    uint8_t check_low, check_high; /* the received check bytes, unwhitened */
    uint16_t check_state;          /* the register value they were compared with */
    int32_t check_ok;              /* 1 when the packet passed its check */
} po32_packet;

/* What a recognised tail carried. */
typedef struct po32_tail {
    uint16_t tag;        /* always PO32_TAG_TAIL */
    uint8_t raw_byte;    /* tail byte 2, sent unwhitened: low byte of state_after_tag */
    uint8_t closing_low; /* tail bytes 3 and 4, unwhitened */
    uint8_t closing_high;
    uint16_t state_after_tag; /* register after the two tag bytes */
    uint16_t closing_value;   /* register after one further 0x00 byte; sent as bytes 3 and 4 */
    uint16_t state_after;     /* register after the whole tail */
} po32_tail;

/*
** Called by the frame walk and the demodulator for every good packet, with the caller's context.
** Answer 0 to continue or non-zero to stop early (the walk then reports success).
*/
typedef int (*po32_packet_callback)(const po32_packet *packet, void *context);

/* Returns the 128 preamble bytes (PO32_PREAMBLE). */
const uint8_t *po32_preamble_bytes(void);

/* Returns the row of the tag table for tag, or NULL for a tag the codec does not know. */
const po32_tag_spec *po32_tag_spec_find(uint16_t tag);

/* Returns 1 when tag is in the tag table and length lies within its row's range, else 0. */
int32_t po32_tag_length_valid(uint16_t tag, size_t length);

/*
** Advances the CRC-16 register by one data byte. Starting from 0x1D0F, the nine bytes of the
** text "123456789" give 0xE5CC.
*/
uint16_t po32_crc_update(uint16_t state, uint8_t byte);

/* The second half of po32_crc_update: mixes x = (state >> 8) ^ byte back into the register. */
uint16_t po32_crc_mix_state(uint16_t state, uint8_t x);

/* (byte + low byte of state) mod 256: the byte as sent for a data byte under this state. */
uint8_t po32_whiten_byte(uint16_t state, uint8_t byte);

/* (byte - low byte of state) mod 256: the data byte behind a received byte. */
uint8_t po32_unwhiten_byte(uint16_t state, uint8_t byte);

/*
** Reads one packet starting at bytes, of which `available` may be read, with the running register
** in *state. On success fills *packet (tag, length, payload, check fields, check_ok = 1; start is
** left 0 for the caller to set), sets *consumed = length + 5, moves *state past the packet and
** returns PO32_OK. Returns PO32_ERR_INVALID for a null argument and PO32_ERR_FRAME when fewer
** than 5 bytes are available, the tag is unknown, the length is outside the tag's range, the
** packet is cut short or the check fails; on any failure *state and *consumed are unchanged.
*/
int32_t po32_packet_decode_bytes(const uint8_t *bytes, size_t available, uint16_t *state,
                                 size_t *consumed, po32_packet *packet);

/*
** Recognises a tail starting at bytes under the running register `state`. Returns PO32_OK and
** fills *tail (when tail is not NULL) if the five bytes form a valid tail; PO32_ERR_INVALID when
** bytes is NULL or fewer than 5 bytes are available; PO32_ERR_FRAME when they are not a tail.
*/
int32_t po32_final_tail_decode(uint16_t state, const uint8_t *bytes, size_t available,
                               po32_tail *tail);

/*
** Walks a complete frame of `length` bytes: checks the preamble, then reads packets one after
** another until a tail, calling callback (when not NULL) with each packet and its start offset.
** A non-zero answer from the callback ends the walk with PO32_OK. Returns PO32_OK once the tail
** is reached (copied to *tail when tail is not NULL); PO32_ERR_INVALID for a null frame or a
** length below 133; PO32_ERR_FRAME for a wrong preamble, a bad packet, or data that ends without
** a tail. The walk is all-or-nothing: it stops at the first bad packet, after delivering every
** good one before it.
*/
int32_t po32_frame_parse(const uint8_t *frame, size_t length, po32_packet_callback callback,
                         void *context, po32_tail *tail);

#ifdef __cplusplus
}
#endif

#endif
