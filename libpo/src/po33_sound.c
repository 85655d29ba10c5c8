/*
** Provisional PO-33 sound header and sample-code expansion.
*/
#include "po/po33_sound.h"

#include "po/po_core.h"

/* Assembling bytes works for any alignment and host byte order. The casts come before the shifts
   so that a top byte of 128 or more does not overflow a signed int. */
static uint32_t read_u32_le(const uint8_t *bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

int32_t po33_sound_header_parse(const uint8_t *object, size_t size, po33_sound_header *header) {
    if (object == NULL || header == NULL) return PO_ERR_INVALID;
    /* At least one code must follow the header. */
    if (size < PO33_SOUND_HEADER_SIZE + 1) return PO_ERR_TRUNCATED;
    header->start = read_u32_le(object);
    header->end = read_u32_le(object + 4);
    header->byte8 = object[8];
    /* The codes are not copied, so the header is good only as long as the object is. */
    header->codes = object + PO33_SOUND_HEADER_SIZE;
    header->codes_length = size - PO33_SOUND_HEADER_SIZE;
    /* Bad bounds do not fail the parse; whoever uses start and end must check this flag first. An
       empty range counts as invalid. */
    header->bounds_valid = header->start < header->end && header->end <= header->codes_length;
    return PO_OK;
}

/* The magnitude of a code 0..127: exponent in the high 3 bits, mantissa in the low 4. */
static int32_t companded_magnitude(uint32_t code) {
    uint32_t exponent = code / 16;
    uint32_t mantissa = code % 16;
    /* Code 0 gives 132 - 132 = 0, code 16 gives 264 - 132 = 132, and code 127 gives (252 << 7) -
       132 = 32124, which still fits 16 bits. */
    return (int32_t)((8 * mantissa + 132) << exponent) - 132;
}

int16_t po33_sample_code_to_pcm_experimental(uint8_t code) {
    if (code < 128) return (int16_t)companded_magnitude(code);
    /* The general rule would need magnitude 128, which is 33660 and too large for int16_t, so this
       code shares the value of 129. */
    if (code == 128) return -32124;
    /* Negative codes count down from 256: 255 has magnitude code 1 and becomes -8. */
    return (int16_t)-companded_magnitude(256u - code);
}

int32_t po33_sample_expand_experimental(const uint8_t *codes, size_t count, int16_t *output) {
    if (count == 0) return PO_OK;
    if (codes == NULL || output == NULL) return PO_ERR_INVALID;
    for (size_t i = 0; i < count; i++) output[i] = po33_sample_code_to_pcm_experimental(codes[i]);
    return PO_OK;
}

int32_t po33_sound_expand_experimental(const uint8_t *object, size_t size, int16_t *output,
                                       size_t capacity, size_t *count) {
    if (count == NULL) return PO_ERR_INVALID;
    *count = 0;
    po33_sound_header header;
    int32_t status = po33_sound_header_parse(object, size, &header);
    if (status != PO_OK) return status;
    if (!header.bounds_valid) return PO_ERR_OBJECT_RULE;
    if (output == NULL) return PO_ERR_INVALID;
    /* The valid bounds guarantee that this is positive and that the range lies inside the codes. */
    size_t samples = (size_t)header.end - header.start;
    if (capacity < samples) return PO_ERR_BUFFER_SMALL;
    status = po33_sample_expand_experimental(header.codes + header.start, samples, output);
    if (status == PO_OK) *count = samples;
    return status;
}
