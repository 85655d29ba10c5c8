// Filling a PO-32 transfer builder from the records the user interface sends. Each operation
// stops at the first failure and hands back its message; the render commands return that
// message as their error.
#pragma once

#include "po32/records.h"
#include "commands/result.h"

#include "po/po32.h"

#include <cstdint>
#include <span>

namespace voltane::po32 {

using voltane::Result;
using voltane::Status;

// Appends the patch packet of one sound end (side 0 or 1).
// Fails with "packet_encode failed (status N)" or "builder_append failed (status N)".
Status<> append_patch(po32_builder &builder, uint8_t instrument, int32_t side,
                          const Params &params);

// Encodes `record` (the C record matching `tag`) and appends it. Fails with
// "packet_encode(tag 0xa354) failed (status N)" or "builder_append(tag 0xa354) failed (status N)".
Status<> append_encoded(po32_builder &builder, uint16_t tag, const void *record);

// Appends one whole sound: patch side 0, patch side 1, the pitch knob at 128 and, when the sound
// has a morph, the morph knob. Fails first with "instrument N out of range (1..16)".
Status<> append_sound(po32_builder &builder, const InstrumentPatch &sound);

// Builds the pattern record for `pattern_number` from its triggers, in the order given. A lane
// plays one instrument per step, so two triggers of one lane on one step are refused; a step is
// accented when any of its triggers asks for it.
Result<po32_pattern> build_pattern_packet(uint8_t pattern_number, std::span<const StepInput> steps);

} // namespace voltane::po32
