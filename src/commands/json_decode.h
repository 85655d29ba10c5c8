// Typed decoding of command arguments from JSON, with messages that name the offending field:
//   missing field `sampleRate`
//   invalid value: integer `300`, expected u8 for `patternNumber`
//   invalid type: string "x", expected u32 for `sampleRate`
// Record types (Params, StepInput, …) add their own JsonDecoder specialisation next to their
// definition and reuse the field helpers here.
#pragma once

#include "commands/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::commands {

using nlohmann::json;

// Describes a JSON value the way the messages show it: integer `300`, string "x", map, …
std::string describe_json_value(const json &value);

// "invalid type: {value}, expected {expected} for `{field}`"
std::string invalid_type(const json &value, std::string_view expected, std::string_view field);
// "invalid value: {value}, expected {expected} for `{field}`"
std::string invalid_value(const json &value, std::string_view expected, std::string_view field);
// "missing field `{field}`"
std::string missing_field(std::string_view field);

// Decodes one JSON value of type T; `field` names it in messages.
template <class T> struct JsonDecoder;

template <class T> Result<T> decode_value(const json &value, std::string_view field) {
    return JsonDecoder<T>::decode(value, field);
}

// Reads a required member of a JSON object.
template <class T> Result<T> decode_field(const json &object, std::string_view field) {
    auto found = object.find(field);
    if (found == object.end()) return fail(missing_field(field));
    return decode_value<T>(*found, field);
}

// Integers: JSON integers only (no fractions, no strings), within the type's range.
Result<std::int64_t> decode_integer(const json &value, std::int64_t min, std::uint64_t max,
                                    std::string_view type_name, std::string_view field);

template <class Int> struct IntegerDecoder {
    static Result<Int> decode(const json &value, std::string_view field, std::string_view name) {
        auto wide = decode_integer(value, static_cast<std::int64_t>(std::numeric_limits<Int>::min()),
                                   static_cast<std::uint64_t>(std::numeric_limits<Int>::max()),
                                   name, field);
        if (!wide) return fail(wide.error());
        return static_cast<Int>(*wide);
    }
};

template <> struct JsonDecoder<std::uint8_t> {
    static Result<std::uint8_t> decode(const json &v, std::string_view f) {
        return IntegerDecoder<std::uint8_t>::decode(v, f, "u8");
    }
};
template <> struct JsonDecoder<std::uint32_t> {
    static Result<std::uint32_t> decode(const json &v, std::string_view f) {
        return IntegerDecoder<std::uint32_t>::decode(v, f, "u32");
    }
};
template <> struct JsonDecoder<std::int32_t> {
    static Result<std::int32_t> decode(const json &v, std::string_view f) {
        return IntegerDecoder<std::int32_t>::decode(v, f, "i32");
    }
};
template <> struct JsonDecoder<std::uint64_t> {
    static Result<std::uint64_t> decode(const json &v, std::string_view f);
};

template <> struct JsonDecoder<double> {
    static Result<double> decode(const json &v, std::string_view f);
};
template <> struct JsonDecoder<float> {
    static Result<float> decode(const json &v, std::string_view f);
};
template <> struct JsonDecoder<bool> {
    static Result<bool> decode(const json &v, std::string_view f);
};
template <> struct JsonDecoder<std::string> {
    static Result<std::string> decode(const json &v, std::string_view f);
};

// null reads as "absent"; a missing member is handled by decode_optional_field.
template <class T> struct JsonDecoder<std::optional<T>> {
    static Result<std::optional<T>> decode(const json &v, std::string_view f) {
        if (v.is_null()) return std::optional<T>{};
        auto inner = decode_value<T>(v, f);
        if (!inner) return fail(inner.error());
        return std::optional<T>{std::move(*inner)};
    }
};

template <class T> struct JsonDecoder<std::vector<T>> {
    static Result<std::vector<T>> decode(const json &v, std::string_view f) {
        if (!v.is_array()) return fail(invalid_type(v, "a sequence", f));
        std::vector<T> items;
        items.reserve(v.size());
        for (const auto &element : v) {
            auto item = decode_value<T>(element, f);
            if (!item) return fail(item.error());
            items.push_back(std::move(*item));
        }
        return items;
    }
};

// An optional member: absent or null gives nullopt.
template <class T>
Result<std::optional<T>> decode_optional_field(const json &object, std::string_view field) {
    auto found = object.find(field);
    if (found == object.end()) return std::optional<T>{};
    return decode_value<std::optional<T>>(*found, field);
}

// Checks that a value is an object before its members are read.
Status<> expect_object(const json &value, std::string_view expected, std::string_view field);

} // namespace voltane::commands
