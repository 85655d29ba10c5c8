/*
 * Sets every parameter of a patch to zero, ignoring NULL.
 */
#include "po/po32_params.h"

#include <stddef.h>

void po32_patch_params_zero(po32_patch_params *params) {
    if (params == NULL) return;
    for (int i = 0; i < PO32_PARAM_COUNT; i++) params->values[i] = 0.0f;
}
