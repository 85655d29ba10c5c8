/*
** Microtonic drum preset import: reads the text of an .mtdrum preset (or one drum patch block
** of an .mtpreset) and fills a PO-32 voice parameter record, converting Microtonic's physical
** units (Hz, ms, dB, percent, semitones, named modes) to the normalised values the voice uses.
** Each conversion inverts the voice's own mapping, in closed form or by bisection over the same
** fast exponential.
*/
#ifndef PO32_PATCH_IMPORT_H
#define PO32_PATCH_IMPORT_H

#include "po/po32_params.h"
#include "po/po_core.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
** Parses `length` bytes of preset text (no terminating NUL needed) into *params.
**
** The text is split at line feeds. Each line of the form `Key: value` (surrounding whitespace,
** one trailing comma and enclosing double quotes are ignored) whose key is one of Microtonic's
** drum parameters sets the matching field; other lines are skipped. Keys are case-sensitive.
** Mode lines (ModMode, NEnvMod) change how later ModRate, ModAmt, NEnvAtk and NEnvDcy lines are
** read; the parser does not look ahead. Fields whose key does not occur are 0, and every value
** stored is finite and within 0..1.
**
** Returns PO_OK; PO32_ERR_INVALID when text or params is null (params untouched);
** PO32_MTDRUM_PARSE_FAILED when the text is empty, has no recognised key, or a recognised key
** has a value that cannot be read or is out of range — then *params is all zeros.
*/
int32_t po32_patch_parse_mtdrum_text(const char *text, size_t length, po32_patch_params *params);

#ifdef __cplusplus
}
#endif

#endif
