/*
** The provisional layout of a PO-33 sound object and the expansion of its sample codes.
**
** What is known of a sound object: a 9-byte header (start u32, end u32, one byte of unknown
** meaning), then one 8-bit sample code per sample. start and end count from byte 9. Whether
** they are the device's trim or loop points, and the rate of the samples, are not established;
** everything here is therefore marked provisional or experimental, and callers present it so.
*/
#ifndef PO33_SOUND_H
#define PO33_SOUND_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PO33_SOUND_HEADER_SIZE 9u

typedef struct po33_sound_header {
    uint32_t start; /* first sample code, counted from byte 9 */
    uint32_t end;   /* just past the last sample code, counted from byte 9 */
    uint8_t byte8;  /* meaning not established */
    const uint8_t *codes; /* byte 9 of the object; points into the caller's bytes */
    uint64_t codes_length; /* object size - 9 */
    int32_t bounds_valid; /* 1 when start < end <= codes_length */
} po33_sound_header;

/*
** Reads the header of a sound object of size bytes. Returns PO_ERR_INVALID for null pointers
** and PO_ERR_TRUNCATED when size is below 10 (no header and at least one code).
*/
int32_t po33_sound_header_parse(const uint8_t *object, size_t size, po33_sound_header *header);

/*
** One sample code to 16-bit PCM: mu-law-style companding with bias 132. Codes 0..127 are
** non-negative (0 gives 0, 127 gives 32124), 129..255 mirror 127..1 negatively, 128 is -32124.
*/
int16_t po33_sample_code_to_pcm_experimental(uint8_t code);

/*
** Expands count codes into output. Returns PO_OK (also for count 0, whatever the pointers),
** or PO_ERR_INVALID for a null buffer.
*/
int32_t po33_sample_expand_experimental(const uint8_t *codes, size_t count, int16_t *output);

/*
** Expands the codes of a sound object between its header's start and end into output and
** stores how many were written in *count (cleared first). Returns the header parse's failure,
** PO_ERR_INVALID for a null output or count, PO_ERR_OBJECT_RULE when the header's bounds are
** not valid, PO_ERR_BUFFER_SMALL when capacity < end - start.
*/
int32_t po33_sound_expand_experimental(const uint8_t *object, size_t size, int16_t *output,
                                       size_t capacity, size_t *count);

#ifdef __cplusplus
}
#endif

#endif
