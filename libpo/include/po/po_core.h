/*
** Status codes and version of the signal library.
**
** One status space for the whole library: every function returns one of the codes below as a
** signed 32-bit value, and po_status_string describes each. The PO-32 functions return only
** PO_OK, the three argument and buffer codes they share with the rest, and their own two
** failures (a frame that is not valid, a preset text that cannot be read). Their numbers are
** shown to users as they are, so they are fixed; the other codes keep clear of them.
*/
#ifndef PO_CORE_H
#define PO_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PO_OK = 0,
    PO_ERR_INVALID = -1,
    PO_ERR_RANGE = -2,
    PO_ERR_BUFFER_SMALL = -3,
    /* PO-32: no valid frame or packet (preamble, tag, length, check, tail); builder finished */
    PO32_ERR_FRAME = -4,
    /* PO-32: a preset text with no recognised key, or a value that cannot be read */
    PO32_MTDRUM_PARSE_FAILED = -5,
    PO_ERR_TRUNCATED = -6,
    PO_ERR_CHECK = -7,
    PO_ERR_NO_START = -8,
    PO_ERR_OBJECT_RULE = -9,
    PO_ERR_NO_SIGNAL = -10,
    PO_ERR_NOT_FOUND = -11,
    PO_ERR_CANCELLED = -12,
    PO_ERR_BUDGET = -13,
    PO_ERR_REALIGN = -14,
    PO_ERR_BROKEN_EVERYWHERE = -15,
    PO_ERR_DIFFERENT_BACKUPS = -16,
    PO_ERR_NO_MEMORY = -17,
    PO_ERR_UNSUPPORTED = -18
};

/*
** The PO-32 functions' names for the codes they share: PO32_ERR_INVALID for a null pointer, a zero
** sample rate or an unknown tag for encoding; PO32_ERR_RANGE for a step, instrument, fill rate,
** payload length or chain length out of range; PO32_ERR_BUFFER for a buffer too small, or a
** builder never given one.
*/
enum {
    PO32_OK = PO_OK,
    PO32_ERR_INVALID = PO_ERR_INVALID,
    PO32_ERR_RANGE = PO_ERR_RANGE,
    PO32_ERR_BUFFER = PO_ERR_BUFFER_SMALL
};

/* The interface version of this library. Callers built against another version must refuse it. */
#define PO_ABI_VERSION 4

/* Returns a static, human-readable message for a status code ("unknown status" for others). */
const char *po_status_string(int32_t status);

/* Returns PO_ABI_VERSION of the library actually linked. */
int32_t po_abi_version(void);

#ifdef __cplusplus
}
#endif

#endif
