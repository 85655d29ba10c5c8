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
#include "po32/result.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::po32 {

// The 21 keys of a Params object, in record order.
extern const std::array<const char *, PO32_PARAM_COUNT> kParamKeys;

nlohmann::ordered_json to_json(const Params &params);
nlohmann::ordered_json to_json(const InstrumentPatch &sound); // morph null when absent
nlohmann::ordered_json to_json(const StepInput &step);        // morph null when absent
nlohmann::ordered_json to_json(const PatternInput &pattern);

// Parses command arguments. Besides syntax errors, refuses an object that names one key twice
// ("duplicate field `tempo`"), which a plain parse would silently resolve to the last value.
Result<nlohmann::json> parse_json_arguments(std::string_view text);

// Decoders for one value found at `path`.
Result<uint8_t> decode_u8(const nlohmann::json &value, std::string_view path);
Result<uint32_t> decode_u32(const nlohmann::json &value, std::string_view path);
Result<float> decode_f32(const nlohmann::json &value, std::string_view path);
Result<bool> decode_bool(const nlohmann::json &value, std::string_view path);
Result<Params> decode_params(const nlohmann::json &value, std::string_view path);
Result<InstrumentPatch> decode_instrument_patch(const nlohmann::json &value, std::string_view path);
Result<StepInput> decode_step_input(const nlohmann::json &value, std::string_view path);
Result<PatternInput> decode_pattern_input(const nlohmann::json &value, std::string_view path);

// "parent.key", or "key" at the top level.
std::string field_path(std::string_view parent, std::string_view key);

// A decoder for one value at a path, as the functions above.
template <typename T> using Decoder = Result<T> (*)(const nlohmann::json &, std::string_view);

// "invalid type: <what value is>, expected <expected> for `path`"
Error invalid_type(const nlohmann::json &value, std::string_view expected, std::string_view path);

// Decodes an array, each element at "path[i]".
template <typename T>
Result<std::vector<T>> decode_array(const nlohmann::json &value, std::string_view path,
                                    Decoder<T> element) {
    if (!value.is_array())
        return invalid_type(value, "a sequence", path);
    std::vector<T> out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); i++) {
        Result<T> decoded = element(value[i], std::string(path) + "[" + std::to_string(i) + "]");
        if (!decoded)
            return Error{decoded.error()};
        out.push_back(std::move(*decoded));
    }
    return out;
}

// Decodes the required field `key` of `object` (an object found at `parent`).
template <typename T>
Result<T> decode_field(const nlohmann::json &object, std::string_view parent, std::string_view key,
                       Decoder<T> decode) {
    std::string path = field_path(parent, key);
    auto found = object.find(key);
    if (found == object.end())
        return Error{"missing field `" + path + "`"};
    return decode(*found, path);
}

// Decodes an optional field: absent or null gives an empty optional.
template <typename T>
Result<std::optional<T>> decode_optional_field(const nlohmann::json &object,
                                               std::string_view parent, std::string_view key,
                                               Decoder<T> decode) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::optional<T>{};
    Result<T> decoded = decode(*found, field_path(parent, key));
    if (!decoded)
        return Error{decoded.error()};
    return std::optional<T>{std::move(*decoded)};
}

} // namespace voltane::po32
