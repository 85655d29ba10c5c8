/*
 * Turns one JSON value into one C++ scalar, or into an error text saying what was found, what was
 * expected and where. The narrow integer decoders share decode_integer, which checks the range in
 * 64 bits before they narrow the result; the 64-bit decoder makes its own checks. A value of the
 * wrong kind is reported through invalid_type and an integer outside the range through
 * invalid_value, both built on describe_json_value and for_path.
 */
#include "commands/json_decode.h"

#include <charconv>
#include <limits>

namespace voltane::commands {

namespace {

// " for `path`", or nothing for a value that has no name.
std::string for_path(std::string_view path) {
    return path.empty() ? std::string() : " for `" + std::string(path) + "`";
}

// A float as the messages show it: shortest form, always with a decimal point.
std::string float_text(double value) {
    // The shortest form of a double needs at most 24 characters, so the buffer can't run out and
    // only the end pointer is used.
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    // The n in the set catches "nan" and "inf" and the e catches an exponent, so 3 becomes "3.0"
    // while 1e+30 stays as it is.
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

// An integer within min..max, or the message naming the field.
Result<std::int64_t> decode_integer(const json &value, std::int64_t min, std::uint64_t max,
                                    std::string_view expected, std::string_view path) {
    if (!value.is_number_integer()) return fail(invalid_type(value, expected, path));
    // Parsed non-negative numbers are stored unsigned; numbers built in code may be signed.
    if (value.is_number_unsigned()) {
        // The callers' largest max is 4294967295, so the cast to signed keeps the value. A larger
        // number falls through to the range error below.
        if (value.get<std::uint64_t>() <= max) return static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else {
        auto n = value.get<std::int64_t>();
        // The sign is tested before the cast: -1 as unsigned is 18446744073709551615, which would
        // fail the max check even where min allows it, as for i32.
        if (n >= min && (n < 0 || static_cast<std::uint64_t>(n) <= max)) return n;
    }
    return fail(invalid_value(value, expected, path));
}

} // namespace

std::string describe_json_value(const json &value) {
    switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_unsigned:
    case json::value_t::number_integer: return "integer `" + value.dump() + "`";
    case json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "unexpected value";
    }
}

std::string field_path(std::string_view parent, std::string_view key) {
    if (parent.empty()) return std::string(key);
    return std::string(parent) + "." + std::string(key);
}

std::string invalid_type(const json &value, std::string_view expected, std::string_view path) {
    return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected) + for_path(path);
}

std::string invalid_value(const json &value, std::string_view expected, std::string_view path) {
    return "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected) + for_path(path);
}

std::string missing_field(std::string_view path) { return "missing field `" + std::string(path) + "`"; }

Result<std::uint8_t> decode_u8(const json &value, std::string_view path) {
    auto n = decode_integer(value, 0, std::numeric_limits<std::uint8_t>::max(), "u8", path);
    if (!n) return fail(n.error());
    return static_cast<std::uint8_t>(*n);
}

Result<std::uint32_t> decode_u32(const json &value, std::string_view path) {
    auto n = decode_integer(value, 0, std::numeric_limits<std::uint32_t>::max(), "u32", path);
    if (!n) return fail(n.error());
    return static_cast<std::uint32_t>(*n);
}

Result<std::uint64_t> decode_u64(const json &value, std::string_view path) {
    // decode_integer answers in int64, which can't hold anything above 9223372036854775807, so the
    // upper half of the u64 range has to be read here directly.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    // Only a negative integer gets this far; it has the right kind but lies outside the range,
    // hence invalid_value.
    if (value.is_number_integer()) return fail(invalid_value(value, "u64", path));
    return fail(invalid_type(value, "u64", path));
}

Result<std::int32_t> decode_i32(const json &value, std::string_view path) {
    auto n = decode_integer(value, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), "i32", path);
    if (!n) return fail(n.error());
    return static_cast<std::int32_t>(*n);
}

Result<float> decode_f32(const json &value, std::string_view path) {
    // is_number also holds for integers, so 120 is accepted here, whereas the integer decoders
    // refuse 3.0.
    if (!value.is_number()) return fail(invalid_type(value, "f32", path));
    return static_cast<float>(value.get<double>());
}

Result<double> decode_f64(const json &value, std::string_view path) {
    if (!value.is_number()) return fail(invalid_type(value, "f64", path));
    return value.get<double>();
}

Result<bool> decode_bool(const json &value, std::string_view path) {
    if (!value.is_boolean()) return fail(invalid_type(value, "a boolean", path));
    return value.get<bool>();
}

Result<std::string> decode_string(const json &value, std::string_view path) {
    if (!value.is_string()) return fail(invalid_type(value, "a string", path));
    return value.get<std::string>();
}

} // namespace voltane::commands
