#include "commands/json_decode.h"

#include <cmath>
#include <limits>

namespace voltane::commands {

std::string describe_json_value(const json &value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
    }
}

std::string invalid_type(const json &value, std::string_view expected, std::string_view field) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected) +
           " for `" + std::string(field) + "`";
}

std::string invalid_value(const json &value, std::string_view expected, std::string_view field) {
    return "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected) +
           " for `" + std::string(field) + "`";
}

std::string missing_field(std::string_view field) {
    return "missing field `" + std::string(field) + "`";
}

Result<std::int64_t> decode_integer(const json &value, std::int64_t min, std::uint64_t max,
                                    std::string_view type_name, std::string_view field) {
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > max) return fail(invalid_value(value, type_name, field));
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n < min || (n >= 0 && static_cast<std::uint64_t>(n) > max))
            return fail(invalid_value(value, type_name, field));
        return n;
    }
    return fail(invalid_type(value, type_name, field));
}

Result<std::uint64_t> JsonDecoder<std::uint64_t>::decode(const json &v, std::string_view f) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) return fail(invalid_value(v, "u64", f));
    return fail(invalid_type(v, "u64", f));
}

Result<double> JsonDecoder<double>::decode(const json &v, std::string_view f) {
    if (!v.is_number()) return fail(invalid_type(v, "f64", f));
    return v.get<double>();
}

Result<float> JsonDecoder<float>::decode(const json &v, std::string_view f) {
    if (!v.is_number()) return fail(invalid_type(v, "f32", f));
    return static_cast<float>(v.get<double>());
}

Result<bool> JsonDecoder<bool>::decode(const json &v, std::string_view f) {
    if (!v.is_boolean()) return fail(invalid_type(v, "a boolean", f));
    return v.get<bool>();
}

Result<std::string> JsonDecoder<std::string>::decode(const json &v, std::string_view f) {
    if (!v.is_string()) return fail(invalid_type(v, "a string", f));
    return v.get<std::string>();
}

Status<> expect_object(const json &value, std::string_view expected, std::string_view field) {
    if (!value.is_object()) return fail(invalid_type(value, expected, field));
    return Unit{};
}

} // namespace voltane::commands
