/*
** Status codes and version of the signal library.
**
** Every PO-33 and shared (`po_`) function returns one of the codes below as a signed 32-bit
** value. PO-32 functions keep their own small numbering (0, -1 .. -4) which happens to share
** the first values; see po32.h.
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
    PO_ERR_NO_MEMORY = -4,
    PO_ERR_UNSUPPORTED = -5,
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
    PO_ERR_DIFFERENT_BACKUPS = -16
};

/* The interface version of this library. Callers built against another version must refuse it. */
#define PO_ABI_VERSION 3

/* Returns a static, human-readable message for a status code ("unknown status" for others). */
const char *po_status_string(int32_t status);

/* Returns PO_ABI_VERSION of the library actually linked. */
int32_t po_abi_version(void);

#ifdef __cplusplus
}
#endif

#endif
