// The takes of a po32_decode_takes request, in either transport.
//
// JSON: {"takes": [{"samples": [...], "sampleRate": n}, ...]}, both keys required per take.
// Binary: a raw body of little-endian float32 samples holding every take back to back, with
// the header "take-lengths" (comma-separated sample counts, one per take, adding up to the
// body) and the header "sampleRate" (one rate for every take, or a comma-separated list with
// one rate per take).
// Kept: no body, the header "audio-takes" naming a take the capture service keeps for each take
// in order, comma-separated, each as in "audio-take" (commands/kept_takes.h): "3:0-96000,4".
#pragma once

#include "po32/decode_takes.h"

#include "commands/app_state.h"
#include "commands/request.h"
#include "commands/result.h"

#include <vector>

namespace voltane::po32 {

Result<std::vector<TakeInput>> read_take_inputs(const commands::Request &request, commands::AppState &state);

} // namespace voltane::po32
