// The PO-32 voice rendered sample by sample, as the reference for the library's block renderer.
#pragma once

#include "po/po32_synth.h"

#include <cstdint>

// Same contract as po32_synth_voice_render_f32: renders the next min(capacity, length -
// position) samples of the voice into `out`, stores the count in *written and advances it.
int32_t po32_synth_reference_render(po32_synth_voice *voice, float *out, uint64_t capacity,
                                    uint64_t *written);
