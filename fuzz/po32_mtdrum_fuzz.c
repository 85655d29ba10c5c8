/*
** Microtonic preset text from anywhere: the reader must not crash, and must answer either a
** record of finite values within 0..1 or a failure with an all-zero record.
*/
#include "po/po32_patch_import.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    po32_patch_params params;
    int32_t status = po32_patch_parse_mtdrum_text((const char *)data, size, &params);
    if (status != 0 && status != PO32_MTDRUM_PARSE_FAILED) abort();
    for (int i = 0; i < PO32_PARAM_COUNT; i++) {
        float value = params.values[i];
        if (status == 0 && !(value >= 0.0f && value <= 1.0f)) abort();
        if (status != 0 && value != 0.0f) abort();
    }
    return 0;
}
