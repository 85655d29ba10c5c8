/*
 * Converts the PO-32 records to JSON and back. The writers build ordered objects from the inside
 * out, with patches made of params and patterns made of steps. The readers first require an
 * object, then decode field by field and return the first error, handing their path down so that a
 * nested message can name the full location. Both directions for Params run over the same key
 * table, which keeps them in step with each other.
 */
#include "po32/json_forms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>


namespace voltane::po32 {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace voltane::commands;

// The position in this table is the index into Params::values, for writing as well as reading.
// Swapping two names would silently swap two parameters, and a name left out would leave a null
// pointer at the end of the array.
const std::array<const char *, PO32_PARAM_COUNT> kParamKeys = {
    "oscWave", "oscFreq", "oscAtk",  "oscDcy",  "modMode", "modRate", "modAmt",
    "nfilMod", "nfilFrq", "nfilQ",   "nenvMod", "nenvAtk", "nenvDcy", "mix",
    "distAmt", "eqFreq",  "eqGain",  "level",   "oscVel",  "nVel",    "modVel"};

namespace {

// An absent value and a non-finite one both come out as null, so the output does not tell them
// apart.
ordered_json optional_number(const std::optional<float> &value) {
    return value ? float_number(*value) : ordered_json(nullptr);
}

// Shared by patches and steps, so both treat "morph" as optional under the same key.
Result<std::optional<float>> decode_morph(const json &object, std::string_view path) {
    return decode_optional_field<float>(object, path, "morph", decode_f32);
}

// Gives the array decoder the two-argument shape that decode_field expects for the "steps" field.
Result<std::vector<StepInput>> decode_steps(const json &value, std::string_view path) {
    return decode_array<StepInput>(value, path, decode_step_input);
}

} // namespace

// A single-precision value written as the shortest decimal that reads back to the same float,
// so 0.1f appears as 0.1 rather than as the double 0.10000000149011612.
ordered_json float_number(float value) {
    // Must come before the conversion: to_chars would write "inf" or "nan", and strtod would read
    // that text back as the same non-finite value.
    if (!std::isfinite(value)) return ordered_json(nullptr);
    char text[32];
    // The float overload picks the shortest digits for single precision. One byte of the buffer is
    // held back for the terminator that strtod needs and to_chars does not write; even a long
    // value such as -1.17549435e-38 takes only 15 characters.
    auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    // The value is stored as the double nearest to the short decimal, not as the widened float,
    // and that is what makes the serialised number short.
    return ordered_json(std::strtod(text, nullptr));
}

ordered_json to_json(const Params &params) {
    ordered_json out = ordered_json::object();
    for (size_t k = 0; k < kParamKeys.size(); k++) out[kParamKeys[k]] = float_number(params.values[k]);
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
    // Starting from an explicit array makes a pattern without steps come out as [] rather than
    // null.
    ordered_json steps = ordered_json::array();
    for (const StepInput &step : pattern.steps) steps.push_back(to_json(step));
    out["steps"] = std::move(steps);
    return out;
}

// Keys are read in table order and the first failure ends the decode. If oscFreq and mix are both
// wrong, the message is about oscFreq.
Result<Params> decode_params(const json &value, std::string_view path) {
    if (!value.is_object()) return fail(invalid_type(value, "struct Params", path));
    Params params{};
    for (size_t k = 0; k < kParamKeys.size(); k++) {
        Result<float> number = decode_field<float>(value, path, kParamKeys[k], decode_f32);
        if (!number) return fail(number.error());
        params.values[k] = *number;
    }
    return params;
}

// The instrument is held only to the range of u8 here, so 200 decodes without an error.
Result<InstrumentPatch> decode_instrument_patch(const json &value, std::string_view path) {
    if (!value.is_object()) return fail(invalid_type(value, "struct InstrumentPatch", path));
    auto instrument = decode_field<uint8_t>(value, path, "instrument", decode_u8);
    if (!instrument) return fail(instrument.error());
    auto left = decode_field<Params>(value, path, "left", decode_params);
    if (!left) return fail(left.error());
    auto right = decode_field<Params>(value, path, "right", decode_params);
    if (!right) return fail(right.error());
    auto morph = decode_morph(value, path);
    if (!morph) return fail(morph.error());
    // The braces fill the members by position, so the order here has to follow the declaration of
    // InstrumentPatch.
    return InstrumentPatch{*instrument, *left, *right, *morph};
}

// Step, instrument, fillRate and accent are required; only morph may be left out. As with patches,
// numbers are held to u8 and not to the ranges of the device.
Result<StepInput> decode_step_input(const json &value, std::string_view path) {
    if (!value.is_object()) return fail(invalid_type(value, "struct StepInput", path));
    auto step = decode_field<uint8_t>(value, path, "step", decode_u8);
    if (!step) return fail(step.error());
    auto instrument = decode_field<uint8_t>(value, path, "instrument", decode_u8);
    if (!instrument) return fail(instrument.error());
    auto fill_rate = decode_field<uint8_t>(value, path, "fillRate", decode_u8);
    if (!fill_rate) return fail(fill_rate.error());
    auto accent = decode_field<bool>(value, path, "accent", decode_bool);
    if (!accent) return fail(accent.error());
    auto morph = decode_morph(value, path);
    if (!morph) return fail(morph.error());
    return StepInput{*step, *instrument, *fill_rate, *accent, *morph};
}

// An error from the steps is passed on unchanged and no partial pattern is returned.
Result<PatternInput> decode_pattern_input(const json &value, std::string_view path) {
    if (!value.is_object()) return fail(invalid_type(value, "struct PatternInput", path));
    auto number = decode_field<uint8_t>(value, path, "patternNumber", decode_u8);
    if (!number) return fail(number.error());
    auto steps = decode_field<std::vector<StepInput>>(value, path, "steps", decode_steps);
    if (!steps) return fail(steps.error());
    return PatternInput{*number, std::move(*steps)};
}

} // namespace voltane::po32
