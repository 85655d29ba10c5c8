/*
** PO-32 transfer builder: turns a sequence of packets into a complete frame ready for modulation.
**
** The builder borrows the caller's buffer and never allocates. Its life is reset (the preamble
** is written), any number of appends, then one finish (the tail is written); after that it takes
** no packets until it is reset again.
*/
#ifndef PO32_BUILDER_H
#define PO32_BUILDER_H

#include "po/po32_frame.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct po32_builder {
    uint8_t *buffer; /* borrowed from the caller */
    size_t capacity;
    size_t length;
    uint16_t state; /* the running CRC register */
    int32_t finished;
} po32_builder;

/* Stores buffer and capacity, then resets the builder. A null builder is ignored. */
void po32_builder_init(po32_builder *builder, uint8_t *buffer, size_t capacity);

/*
** Starts a new frame: length 0, register 0x1D0F, not finished; when the buffer holds at least
** 128 bytes the preamble is copied in and the length becomes 128. A null builder is ignored.
*/
void po32_builder_reset(po32_builder *builder);

/*
** Appends one data byte, whitened under the current register, and feeds it to the register.
** Returns PO32_OK, PO32_ERR_INVALID without builder or buffer, PO32_ERR_BUFFER when the buffer
** is full.
*/
int32_t po32_builder_write_byte(po32_builder *builder, uint8_t byte);

/*
** Appends one packet: tag, length, payload, then the register value after the payload as the
** check value. *start (when start is not NULL) receives the packet's offset in the frame.
** Returns PO32_OK; PO32_ERR_INVALID without builder or buffer, or without payload for a
** non-empty one; PO32_ERR_BUFFER when the builder was never reset with a buffer of at least 128
** bytes or the packet does not fit; PO32_ERR_FRAME once the builder is finished; PO32_ERR_RANGE
** for a payload of 256 bytes or more. Nothing is written on failure.
*/
int32_t po32_builder_append_packet(po32_builder *builder, uint16_t tag, const uint8_t *payload,
                                   size_t length, size_t *start);

/* po32_builder_append_packet with the tag, payload and length of a packet record. */
int32_t po32_builder_append(po32_builder *builder, const po32_packet *packet);

/*
** Appends the tail once and marks the builder finished; *total (when not NULL) receives the frame
** length. Finishing a finished builder only reports its length. Returns PO32_OK;
** PO32_ERR_INVALID without builder or buffer; PO32_ERR_BUFFER when the builder was never reset
** with a large enough buffer or the tail does not fit.
*/
int32_t po32_builder_finish(po32_builder *builder, size_t *total);

#ifdef __cplusplus
}
#endif

#endif
