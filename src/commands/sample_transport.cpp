/*
 * Gathers samples and their rate from one of three sources, tried in order: a kept take named by a
 * header, a raw float32 body with the rate in a header, or JSON arguments. The first source that
 * applies decides the outcome, so an error in it is returned and the next is not tried.
 */
#include "commands/sample_transport.h"

#include "commands/json_decode.h"
#include "commands/kept_takes.h"

#include <charconv>
#include <cstring>
#include <string>

namespace voltane::commands {

namespace {
// Fixes the element decoder so that the function has the Decoder signature decode_field needs; a
// bad element is then reported as, say, `samples[2]`.
Result<std::vector<float>> decode_f32_array(const json &value, std::string_view path) {
    return decode_array<float>(value, path, decode_f32);
}
} // namespace

Result<std::vector<float>> floats_from_le_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0)
        return fail("sample body length " + std::to_string(bytes.size()) +
                    " is not a multiple of 4 (expected little-endian float32 samples)");
    std::vector<float> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); i++) {
        std::uint32_t bits = 0;
        // The bytes are joined lowest first, the reverse of pcm_response: 0, 0, 128, 63 gives
        // 0x3F800000, which is 1.0.
        for (int b = 0; b < 4; b++) bits |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
        std::memcpy(&samples[i], &bits, 4);
    }
    return samples;
}

Result<double> sample_rate_header(const Request &request) {
    auto text = request.header("sampleRate");
    // Header lookup ignores case but not the hyphen, so the second spelling needs its own lookup.
    if (!text) text = request.header("sample-rate");
    if (!text) return fail(std::string("missing header `sampleRate` for a raw sample body"));
    double rate = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), rate);
    // The end is compared as well, so "44100 Hz" is refused instead of being read as 44100.
    if (error != std::errc() || end != text->data() + text->size())
        return fail("invalid value: string \"" + *text + "\", expected a number for `sampleRate`");
    return rate;
}

Result<SampleInput> read_sample_input(const Request &request, AppState &state) {
    if (auto kept = request.header("audio-take")) {
        // Once this header is present, the body and the arguments are ignored, even when the
        // reference is malformed.
        auto take = parse_kept_take_ref(*kept);
        if (!take) return fail(take.error());
        return read_kept_take(state, *take);
    }
    SampleInput input;
    if (request.body_is_raw) {
        auto rate = sample_rate_header(request);
        if (!rate) return fail(rate.error());
        auto samples = floats_from_le_bytes(request.body);
        if (!samples) return fail(samples.error());
        input.samples = std::move(*samples);
        input.sample_rate = *rate;
        return input;
    }
    // samples is decoded before sampleRate, so when both are missing the error names `samples`.
    auto samples = decode_field<std::vector<float>>(request.args, "", "samples", decode_f32_array);
    if (!samples) return fail(samples.error());
    auto rate = decode_field<double>(request.args, "", "sampleRate", decode_f64);
    if (!rate) return fail(rate.error());
    input.samples = std::move(*samples);
    input.sample_rate = *rate;
    return input;
}

} // namespace voltane::commands
