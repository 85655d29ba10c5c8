// Sample arrays for the decode commands. The JSON form ({"samples": [...], "sampleRate": n}) is
// kept; the same numbers may instead arrive as a raw little-endian float32 body with the rate in
// a "sampleRate" (or "sample-rate") header, which is many times faster for long recordings.
#pragma once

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

// Reads the samples and their rate from either form.
Result<SampleInput> read_sample_input(const Request &request);

// Decodes little-endian float32 bytes; the length must be a multiple of 4.
Result<std::vector<float>> floats_from_le_bytes(std::span<const std::uint8_t> bytes);

// The rate header of a raw-body request, as a number.
Result<double> sample_rate_header(const Request &request);

} // namespace voltane::commands
