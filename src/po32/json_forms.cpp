#include "po32/json_forms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

namespace voltane::po32 {

using nlohmann::json;
using nlohmann::ordered_json;

const std::array<const char *, PO32_PARAM_COUNT> kParamKeys = {
    "oscWave", "oscFreq", "oscAtk", "oscDcy",  "modMode", "modRate", "modAmt",
    "nfilMod", "nfilFrq", "nfilQ",  "nenvMod", "nenvAtk", "nenvDcy", "mix",
    "distAmt", "eqFreq",  "eqGain", "level",   "oscVel",  "nVel",    "modVel"};

namespace {

// A single-precision value written as the shortest decimal that reads back to the same float,
// so 0.1f appears as 0.1 rather than as the double 0.10000000149011612.
ordered_json float_number(float value) {
    if (!std::isfinite(value))
        return ordered_json(nullptr);
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    return ordered_json(std::strtod(text, nullptr));
}

ordered_json optional_number(const std::optional<float> &value) {
    return value ? float_number(*value) : ordered_json(nullptr);
}

// " for `path`", or nothing for a value that has no name.
std::string for_path(std::string_view path) {
    return path.empty() ? std::string() : " for `" + std::string(path) + "`";
}

// A float as the reader's messages show it: shortest form, always with a decimal point.
std::string float_text(double value) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    if (out.find_first_of(".eEn") == std::string::npos)
        out += ".0";
    return out;
}

// What a value is, in the words of the messages: "integer `300`", "string \"x\"", "map".
std::string describe(const json &value) {
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_unsigned:
    case json::value_t::number_integer:
        return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
        return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string:
        return "string " + value.dump();
    case json::value_t::array:
        return "sequence";
    case json::value_t::object:
        return "map";
    default:
        return "unexpected value";
    }
}

// Shared by the unsigned decoders: an integer within 0..max, or the reader's message.
Result<uint64_t> decode_unsigned(const json &value, uint64_t max, std::string_view expected,
                                 std::string_view path) {
    if (!value.is_number_integer())
        return invalid_type(value, expected, path);
    // Parsed non-negative numbers are stored unsigned, numbers built in code may be signed.
    bool negative = !value.is_number_unsigned() && value.get<int64_t>() < 0;
    if (!negative && value.get<uint64_t>() <= max)
        return value.get<uint64_t>();
    return Error{"invalid value: " + describe(value) + ", expected " + std::string(expected) +
                 for_path(path)};
}

Result<std::optional<float>> decode_morph(const json &object, std::string_view path) {
    return decode_optional_field<float>(object, path, "morph", decode_f32);
}

Result<std::vector<StepInput>> decode_steps(const json &value, std::string_view path) {
    return decode_array<StepInput>(value, path, decode_step_input);
}

} // namespace

std::string field_path(std::string_view parent, std::string_view key) {
    if (parent.empty())
        return std::string(key);
    return std::string(parent) + "." + std::string(key);
}

Error invalid_type(const json &value, std::string_view expected, std::string_view path) {
    return Error{"invalid type: " + describe(value) + ", expected " + std::string(expected) +
                 for_path(path)};
}

ordered_json to_json(const Params &params) {
    ordered_json out = ordered_json::object();
    for (size_t k = 0; k < kParamKeys.size(); k++)
        out[kParamKeys[k]] = float_number(params.values[k]);
    return out;
}

ordered_json to_json(const InstrumentPatch &sound) {
    ordered_json out = ordered_json::object();
    out["instrument"] = sound.instrument;
    out["left"] = to_json(sound.left);
    out["right"] = to_json(sound.right);
    out["morph"] = optional_number(sound.morph);
    return out;
}

ordered_json to_json(const StepInput &step) {
    ordered_json out = ordered_json::object();
    out["step"] = step.step;
    out["instrument"] = step.instrument;
    out["fillRate"] = step.fill_rate;
    out["accent"] = step.accent;
    out["morph"] = optional_number(step.morph);
    return out;
}

ordered_json to_json(const PatternInput &pattern) {
    ordered_json out = ordered_json::object();
    out["patternNumber"] = pattern.pattern_number;
    ordered_json steps = ordered_json::array();
    for (const StepInput &step : pattern.steps)
        steps.push_back(to_json(step));
    out["steps"] = std::move(steps);
    return out;
}

Result<json> parse_json_arguments(std::string_view text) {
    // One set of keys per object being read, innermost last. Keys only ever arrive inside the
    // innermost open object, so arrays need no entry of their own.
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    auto watch = [&](int, json::parse_event_t event, json &parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case json::parse_event_t::object_end:
            open_objects.pop_back();
            break;
        case json::parse_event_t::key:
            if (!open_objects.back().insert(parsed.get<std::string>()).second &&
                duplicate.empty()) {
                duplicate = parsed.get<std::string>();
            }
            break;
        default:
            break;
        }
        return true;
    };
    try {
        json parsed = json::parse(text.begin(), text.end(), watch);
        if (!duplicate.empty())
            return Error{"duplicate field `" + duplicate + "`"};
        return parsed;
    } catch (const json::exception &failure) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string message = failure.what();
        size_t bracket = message.find("] ");
        return Error{bracket == std::string::npos ? message : message.substr(bracket + 2)};
    }
}

Result<uint8_t> decode_u8(const json &value, std::string_view path) {
    Result<uint64_t> number = decode_unsigned(value, UINT8_MAX, "u8", path);
    if (!number)
        return Error{number.error()};
    return static_cast<uint8_t>(*number);
}

Result<uint32_t> decode_u32(const json &value, std::string_view path) {
    Result<uint64_t> number = decode_unsigned(value, UINT32_MAX, "u32", path);
    if (!number)
        return Error{number.error()};
    return static_cast<uint32_t>(*number);
}

Result<float> decode_f32(const json &value, std::string_view path) {
    if (!value.is_number())
        return invalid_type(value, "f32", path);
    return static_cast<float>(value.get<double>());
}

Result<bool> decode_bool(const json &value, std::string_view path) {
    if (!value.is_boolean())
        return invalid_type(value, "a boolean", path);
    return value.get<bool>();
}

Result<Params> decode_params(const json &value, std::string_view path) {
    if (!value.is_object())
        return invalid_type(value, "struct Params", path);
    Params params{};
    for (size_t k = 0; k < kParamKeys.size(); k++) {
        Result<float> number = decode_field<float>(value, path, kParamKeys[k], decode_f32);
        if (!number)
            return Error{number.error()};
        params.values[k] = *number;
    }
    return params;
}

Result<InstrumentPatch> decode_instrument_patch(const json &value, std::string_view path) {
    if (!value.is_object())
        return invalid_type(value, "struct InstrumentPatch", path);
    auto instrument = decode_field<uint8_t>(value, path, "instrument", decode_u8);
    if (!instrument)
        return Error{instrument.error()};
    auto left = decode_field<Params>(value, path, "left", decode_params);
    if (!left)
        return Error{left.error()};
    auto right = decode_field<Params>(value, path, "right", decode_params);
    if (!right)
        return Error{right.error()};
    auto morph = decode_morph(value, path);
    if (!morph)
        return Error{morph.error()};
    return InstrumentPatch{*instrument, *left, *right, *morph};
}

Result<StepInput> decode_step_input(const json &value, std::string_view path) {
    if (!value.is_object())
        return invalid_type(value, "struct StepInput", path);
    auto step = decode_field<uint8_t>(value, path, "step", decode_u8);
    if (!step)
        return Error{step.error()};
    auto instrument = decode_field<uint8_t>(value, path, "instrument", decode_u8);
    if (!instrument)
        return Error{instrument.error()};
    auto fill_rate = decode_field<uint8_t>(value, path, "fillRate", decode_u8);
    if (!fill_rate)
        return Error{fill_rate.error()};
    auto accent = decode_field<bool>(value, path, "accent", decode_bool);
    if (!accent)
        return Error{accent.error()};
    auto morph = decode_morph(value, path);
    if (!morph)
        return Error{morph.error()};
    return StepInput{*step, *instrument, *fill_rate, *accent, *morph};
}

Result<PatternInput> decode_pattern_input(const json &value, std::string_view path) {
    if (!value.is_object())
        return invalid_type(value, "struct PatternInput", path);
    auto number = decode_field<uint8_t>(value, path, "patternNumber", decode_u8);
    if (!number)
        return Error{number.error()};
    auto steps = decode_field<std::vector<StepInput>>(value, path, "steps", decode_steps);
    if (!steps)
        return Error{steps.error()};
    return PatternInput{*number, std::move(*steps)};
}

} // namespace voltane::po32
