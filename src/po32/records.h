// The PO-32 records the user interface sends: a sound's parameters, a complete sound, one
// trigger of a pattern and a pattern.
#pragma once

#include "po/po32_params.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace voltane::po32 {

// The 21 parameters of one sound end, in their fixed order (po/po32_params.h).
using Params = po32_patch_params;

// One complete sound: both ends and, optionally, where its morph knob stands (0..1).
struct InstrumentPatch {
    uint8_t instrument = 0; // 1..16
    Params left{};          // side 0
    Params right{};         // side 1
    std::optional<float> morph;
};

// One trigger of a pattern.
struct StepInput {
    uint8_t step = 0;       // 0..15
    uint8_t instrument = 0; // 1..16
    uint8_t fill_rate = 0;  // 0..15; 0 is sent as 1
    bool accent = false;
    std::optional<float> morph; // a morph locked to this trigger, 0..1
};

// One pattern: its number (0..15) and its triggers.
struct PatternInput {
    uint8_t pattern_number = 0;
    std::vector<StepInput> steps;
};

} // namespace voltane::po32
