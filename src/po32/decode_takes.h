// Decoding several recordings ("takes") of one transfer from the device into one result.
#pragma once

#include "commands/result.h"

#include <nlohmann/json.hpp>

#include <span>
#include <vector>

namespace voltane::po32 {

// One recording: mono samples and their rate.
struct TakeInput {
    std::vector<float> samples;
    double sample_rate = 0;
};

// Recovers every take and merges them (take_merge.h) into the take report, as JSON:
// {outcome, decode, missing, refusal, noTransferTake, takes, overruledRepairs}. The first take
// without a transfer ends the decode with the outcome "noTransfer". Fails only with
// "no takes to decode".
Result<nlohmann::ordered_json> decode_takes(std::span<const TakeInput> takes);

} // namespace voltane::po32
