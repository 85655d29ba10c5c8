// Typed decoding of command arguments from JSON, with messages that name the field at fault by
// its path ("steps[2].instrument"), in the wording the interface shows as it is:
//   missing field `sampleRate`
//   invalid value: integer `300`, expected u8 for `patternNumber`
//   invalid type: string "x", expected f32 for `instruments[0].left.oscWave`
// Record types (Params, StepInput, …) write their decoders next to their definition from the
// helpers here. Keys a record does not know are ignored.
#pragma once

#include "commands/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::commands {

using nlohmann::json;

// A decoder for one value found at `path`.
template <typename T> using Decoder = Result<T> (*)(const json &, std::string_view path);

// What a value is, in the words of the messages: "integer `300`", "string \"x\"", "map".
std::string describe_json_value(const json &value);

// "parent.key", or "key" at the top level.
std::string field_path(std::string_view parent, std::string_view key);

// "invalid type: {what the value is}, expected {expected} for `{path}`"
std::string invalid_type(const json &value, std::string_view expected, std::string_view path);
// "invalid value: {what the value is}, expected {expected} for `{path}`"
std::string invalid_value(const json &value, std::string_view expected, std::string_view path);
// "missing field `{path}`"
std::string missing_field(std::string_view path);

// Integers accept JSON integers only (no fractions, no strings) within the type's range.
Result<std::uint8_t> decode_u8(const json &value, std::string_view path);
Result<std::uint32_t> decode_u32(const json &value, std::string_view path);
Result<std::uint64_t> decode_u64(const json &value, std::string_view path);
Result<std::int32_t> decode_i32(const json &value, std::string_view path);
Result<float> decode_f32(const json &value, std::string_view path);
Result<double> decode_f64(const json &value, std::string_view path);
Result<bool> decode_bool(const json &value, std::string_view path);
Result<std::string> decode_string(const json &value, std::string_view path);

// Decodes an array, each element at "path[i]".
template <typename T>
Result<std::vector<T>> decode_array(const json &value, std::string_view path, Decoder<T> element) {
    if (!value.is_array()) return fail(invalid_type(value, "a sequence", path));
    std::vector<T> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); i++) {
        Result<T> decoded = element(value[i], std::string(path) + "[" + std::to_string(i) + "]");
        if (!decoded) return fail(decoded.error());
        out.push_back(std::move(*decoded));
    }
    return out;
}

// Decodes the required field `key` of `object` (an object found at `parent`; "" at the top).
template <typename T>
Result<T> decode_field(const json &object, std::string_view parent, std::string_view key, Decoder<T> decode) {
    std::string path = field_path(parent, key);
    auto found = object.find(key);
    if (found == object.end()) return fail(missing_field(path));
    return decode(*found, path);
}

// Decodes an optional field: absent or null gives an empty optional.
template <typename T>
Result<std::optional<T>> decode_optional_field(const json &object, std::string_view parent, std::string_view key,
                                               Decoder<T> decode) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::optional<T>{};
    Result<T> decoded = decode(*found, field_path(parent, key));
    if (!decoded) return fail(decoded.error());
    return std::optional<T>{std::move(*decoded)};
}

} // namespace voltane::commands
