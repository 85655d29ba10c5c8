// Sample arrays for the decode commands. The JSON form ({"samples": [...], "sampleRate": n}) is
// kept; the same numbers may instead arrive as a raw little-endian float32 body with the rate in
// a "sampleRate" (or "sample-rate") header, which is many times faster for long recordings. A
// recording this process keeps (commands/kept_takes.h) is named by an "audio-take" header and
// travels not at all.
#pragma once

#include "commands/app_state.h"
#include "commands/request.h"
#include "commands/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace voltane::commands {

struct SampleInput {
    std::vector<float> samples;
    double sample_rate = 0;
};

// Reads the samples and their rate from a kept take named in the request, else from the body.
Result<SampleInput> read_sample_input(const Request &request, AppState &state);

// Decodes little-endian float32 bytes; the length must be a multiple of 4.
Result<std::vector<float>> floats_from_le_bytes(std::span<const std::uint8_t> bytes);

// The rate header of a raw-body request, as a number.
Result<double> sample_rate_header(const Request &request);

} // namespace voltane::commands
