/*
 * Turns status codes into fixed English messages and reports the ABI number the library was built
 * with.
 */
#include "po/po_core.h"

const char *po_status_string(int32_t status) {
    /* The strings are literals, so callers must neither free nor change them. All codes share one
       number space: two with the same value would be duplicate case labels and fail to compile. */
    switch (status) {
    case PO_OK: return "ok";
    case PO_ERR_INVALID: return "invalid argument";
    case PO_ERR_RANGE: return "value out of range";
    case PO_ERR_BUFFER_SMALL: return "output buffer too small";
    case PO32_ERR_FRAME: return "no valid PO-32 frame";
    case PO32_MTDRUM_PARSE_FAILED: return "the preset text could not be read";
    case PO_ERR_TRUNCATED: return "input truncated before a complete packet or finish packet";
    case PO_ERR_CHECK: return "packet check failed: trailer does not match rolling state";
    case PO_ERR_NO_START: return "body does not begin with the start packet";
    case PO_ERR_OBJECT_RULE: return "packets break an object-level rule";
    case PO_ERR_NO_SIGNAL: return "no usable modem signal";
    case PO_ERR_NOT_FOUND: return "not found";
    case PO_ERR_CANCELLED: return "cancelled by callback";
    case PO_ERR_BUDGET: return "input exceeds the size budget";
    case PO_ERR_REALIGN: return "a take could not be realigned with the other takes";
    case PO_ERR_BROKEN_EVERYWHERE: return "a packet is broken in every take";
    case PO_ERR_DIFFERENT_BACKUPS: return "takes carry different backups";
    case PO_ERR_NO_MEMORY: return "out of memory";
    case PO_ERR_UNSUPPORTED: return "unsupported device or feature";
    /* A number outside the list still gets a printable string, never null, so a new status code
       needs its own case here to be told apart. */
    default: return "unknown status";
    }
}

/* The macro is fixed when the library is compiled, so a program can compare this result with the
   value in its own header to detect a mismatch. */
int32_t po_abi_version(void) { return PO_ABI_VERSION; }
