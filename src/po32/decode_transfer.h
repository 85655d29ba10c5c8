// Decoding a recording of the device's transfer into sounds, patterns, knobs and state.
#pragma once

#include "commands/result.h"

#include <nlohmann/json.hpp>

#include <span>

namespace voltane::po32 {

// Runs the streaming decoder over the whole recording and answers the decode result as JSON.
// Fails with "no samples to decode" or "decode_f32 failed (status N)" when nothing was received.
Result<nlohmann::ordered_json> decode_transfer(std::span<const float> samples, double sample_rate);

} // namespace voltane::po32
