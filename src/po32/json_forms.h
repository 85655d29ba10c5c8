// JSON forms of the PO-32 records, and decoders that explain what is wrong with an argument.
//
// Writing uses ordered_json so keys come out in their documented order. Reading takes a parsed
// nlohmann::json and answers a Result whose message names the field at fault, in the wording
// the command layer shows as it is:
//
//   missing field `sampleRate`
//   invalid value: integer `300`, expected u8 for `patternNumber`
//   invalid type: string "x", expected f32 for `instruments[0].left.oscWave`
//   duplicate field `tempo`                      (from parse_json_arguments)
//
// A field's path is its key, prefixed by its parent's path ("steps[2].instrument"). Keys a record
// does not know are ignored.
#pragma once

#include "po32/records.h"
#include "commands/json_decode.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::po32 {

using voltane::Result;

// The 21 keys of a Params object, in record order.
extern const std::array<const char *, PO32_PARAM_COUNT> kParamKeys;

// A float written as the shortest decimal that reads back to the same float (0.1f as 0.1);
// NaN and infinities, which JSON cannot carry, as null.
nlohmann::ordered_json float_number(float value);

nlohmann::ordered_json to_json(const Params &params);
nlohmann::ordered_json to_json(const InstrumentPatch &sound); // morph null when absent
nlohmann::ordered_json to_json(const StepInput &step);        // morph null when absent
nlohmann::ordered_json to_json(const PatternInput &pattern);

// Decoders of the records for a value found at `path` (see commands/json_decode.h).
Result<Params> decode_params(const nlohmann::json &value, std::string_view path);
Result<InstrumentPatch> decode_instrument_patch(const nlohmann::json &value, std::string_view path);
Result<StepInput> decode_step_input(const nlohmann::json &value, std::string_view path);
Result<PatternInput> decode_pattern_input(const nlohmann::json &value, std::string_view path);

} // namespace voltane::po32
