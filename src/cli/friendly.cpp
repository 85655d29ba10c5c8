/*
 * Wraps dispatcher commands in file handling. Options, where a subcommand has them, are taken out
 * of a copy of the arguments first, so that the count of what remains can be checked. Input files
 * are then read, one command is dispatched, and its answer is printed as JSON or written as a WAV.
 * Usage mistakes end in usage_error(); failures of files or commands end in report() or
 * report_failure(), which both give exit code 1.
 */
#include "cli/friendly.h"

#include "cli/usage.h"
#include "cli/wav_io.h"
#include "commands/response.h"
#include "commands/strict_json.h"

#include <cstring>
#include <iostream>
#include <optional>

namespace voltane::cli {

using commands::Request;
using commands::Response;
using json = nlohmann::json;

namespace {

constexpr std::uint32_t kDefaultSampleRate = 44100;

// Prints a command failure the way `call` does and returns exit code 1.
int report_failure(const Response &response) {
    // The response must be an error: std::get throws if it holds neither of these two kinds.
    if (const auto *text = std::get_if<commands::TextError>(&response)) std::cerr << text->message << '\n';
    else std::cerr << std::get<commands::JsonError>(response).value.dump() << '\n';
    return 1;
}

int report(const std::string &message) {
    std::cerr << message << '\n';
    return 1;
}

Result<json> read_json_file(const std::string &path) {
    auto bytes = read_file(path);
    if (!bytes) return fail(bytes.error());
    auto parsed = commands::parse_json_strict(
        std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
    if (!parsed) return fail(path + ": " + parsed.error());
    return parsed;
}

// Passes the arguments as a JSON value in `args`, where build_request() passes them as text in
// `body`.
Request json_request(std::string name, const json &args) {
    Request request;
    request.name = std::move(name);
    request.args = args;
    return request;
}

// Pulls "-o FILE" (or "--out FILE") out of args; the rest stay in order.
std::optional<std::string> take_option(std::vector<std::string> &args, std::initializer_list<const char *> names) {
    // The first match is removed together with its value. A repeated option stays in args, where
    // the caller meets it as a stray argument.
    for (std::size_t i = 0; i < args.size(); i++) {
        for (const char *name : names) {
            // An option in last place has no value; it is left where it is and the caller sees the
            // option as absent.
            if (args[i] == name && i + 1 < args.size()) {
                std::string value = args[i + 1];
                args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
                return value;
            }
        }
    }
    return std::nullopt;
}

// Writes PCM float bytes as a 16-bit mono WAV.
int write_pcm_wav(const Response &response, std::uint32_t sample_rate, const std::string &out) {
    // Checked before anything is written, so a failed command leaves an existing output file
    // untouched.
    if (commands::is_error(response)) return report_failure(response);
    const auto *bytes = std::get_if<commands::BytesAnswer>(&response);
    if (bytes == nullptr) return report("expected PCM samples from the command");
    // Four bytes make one float, and the division drops an incomplete sample at the end: 10 bytes
    // give 2 samples. The bytes are copied with memcpy because reading them through a float
    // pointer would break the aliasing rules.
    std::vector<float> samples(bytes->bytes.size() / 4);
    std::memcpy(samples.data(), bytes->bytes.data(), samples.size() * 4);
    if (auto written = write_file(out, encode_wav_mono16(samples, sample_rate)); !written)
        return report(written.error());
    return 0;
}

int print_json_answer(const Response &response) {
    if (commands::is_error(response)) return report_failure(response);
    const auto *answer = std::get_if<commands::JsonAnswer>(&response);
    if (answer == nullptr) return report("expected a JSON answer from the command");
    std::cout << answer->value.dump() << '\n';
    return 0;
}

// A WAV recording as a raw float32 body at its own rate, mixed to mono.
Result<Request> mono_recording_request(const std::string &name, const std::string &path) {
    auto bytes = read_file(path);
    if (!bytes) return fail(bytes.error());
    auto wav = parse_wav(*bytes);
    if (!wav) return fail(path + ": " + wav.error());
    Request request;
    request.name = name;
    request.body_is_raw = true;
    request.body = commands::pcm_response(mix_to_mono(*wav)).bytes;
    // The body holds bare samples, so their rate has to travel beside them as a header.
    request.set_header("sampleRate", std::to_string(wav->sample_rate));
    return request;
}

} // namespace

int po32_render(commands::Dispatcher &dispatcher, const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    auto out = take_option(args, {"-o", "--out"});
    if (args.size() != 2 || !out) return usage_error("po32 render (instrument|kit|pattern|snapshot) ARGS.json -o OUT.wav");
    const std::string &what = args[0];
    // The kind becomes part of the command name below, so only these four may pass.
    if (what != "instrument" && what != "kit" && what != "pattern" && what != "snapshot")
        return usage_error("unknown render kind `" + what + "` (instrument, kit, pattern or snapshot)");
    auto command_args = read_json_file(args[1]);
    if (!command_args) return report(command_args.error());
    // Needed before the rate is filled in: operator[] with a string key throws on an array, a
    // number or a string.
    if (!command_args->is_object()) return report(args[1] + ": expected a JSON object of named arguments");
    // Filled in before the call so that the command and the WAV header use the same rate.
    if (!command_args->contains("sampleRate")) (*command_args)["sampleRate"] = kDefaultSampleRate;
    // Stays valid across the call, because json_request() copies the arguments.
    const auto &rate = (*command_args)["sampleRate"];
    Response response = dispatcher.call(json_request("po32_render_" + what, *command_args));
    // The command has validated the rate by the time it answers with samples.
    return write_pcm_wav(response, rate.is_number_unsigned() ? rate.get<std::uint32_t>() : 0, *out);
}

int po32_decode(commands::Dispatcher &dispatcher, const std::vector<std::string> &files) {
    if (files.empty()) return usage_error("po32 decode REC.wav [MORE.wav ...]");
    // A single recording goes as a raw body with its rate in a header. Several go together in one
    // JSON call, where each take carries its own samples and rate.
    if (files.size() == 1) {
        auto request = mono_recording_request("po32_decode_transfer", files[0]);
        if (!request) return report(request.error());
        return print_json_answer(dispatcher.call(std::move(*request)));
    }
    json takes = json::array();
    for (const auto &file : files) {
        auto bytes = read_file(file);
        // One unreadable file ends the run before anything is dispatched, so there is no partial
        // decode.
        if (!bytes) return report(bytes.error());
        auto wav = parse_wav(*bytes);
        if (!wav) return report(file + ": " + wav.error());
        takes.push_back({{"samples", mix_to_mono(*wav)}, {"sampleRate", wav->sample_rate}});
    }
    return print_json_answer(dispatcher.call(json_request("po32_decode_takes", {{"takes", std::move(takes)}})));
}

int po33_decode(commands::Dispatcher &dispatcher, const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    auto body_out = take_option(args, {"--body-out"});
    if (args.size() != 1) return usage_error("po33 decode REC.wav [--body-out BODY.bin]");
    auto bytes = read_file(args[0]);
    if (!bytes) return report(bytes.error());
    Request request;
    request.name = "po33_decode_wav";
    request.body_is_raw = true;
    // The whole WAV file is sent as it is, unlike in po32_decode(), which parses it and sends mono
    // samples.
    request.body = std::move(*bytes);
    Response response = dispatcher.call(std::move(request));
    if (commands::is_error(response)) return report_failure(response);
    const auto *framed = std::get_if<commands::FramedAnswer>(&response);
    if (framed == nullptr) return report("expected a framed answer from po33_decode_wav");
    std::cout << framed->header.dump() << '\n';
    // The header is printed whether or not the body is saved, so a failed write gives exit code 1
    // after the JSON is already out.
    if (body_out) {
        if (auto written = write_file(*body_out, framed->body); !written) return report(written.error());
    }
    return 0;
}

int mtdrum(commands::Dispatcher &dispatcher, const std::vector<std::string> &args) {
    if (args.size() != 1) return usage_error("mtdrum FILE.mtdrum");
    auto bytes = read_file(args[0]);
    if (!bytes) return report(bytes.error());
    // The preset is handed over as bytes; the importer reads only ASCII keys and numbers.
    json args_json = {{"text", std::string(bytes->begin(), bytes->end())}};
    // The string is handed on without dump(), which throws on text that is not valid UTF-8.
    return print_json_answer(dispatcher.call(json_request("po32_parse_mtdrum", args_json)));
}

int synth(commands::Dispatcher &dispatcher, const std::vector<std::string> &given) {
    std::vector<std::string> args = given;
    auto out = take_option(args, {"-o", "--out"});
    auto velocity = take_option(args, {"--velocity"});
    // With both options removed, the parameter file must be the only argument left.
    if (args.size() != 1 || !out) return usage_error("synth PARAMS.json [--velocity N] -o HIT.wav");
    auto params = read_json_file(args[0]);
    if (!params) return report(params.error());
    // Accept a bare parameter record or one wrapped as {"params": …}.
    json record = params->is_object() && params->contains("params") ? (*params)["params"] : *params;
    json velocity_value = 127;
    if (velocity) {
        try {
            std::size_t used = 0;
            long parsed = std::stol(*velocity, &used);
            // std::stol stops at the first character that is not part of the number: "12x" gives
            // 12 with `used` at 2, and the length of 3 exposes the rest. The handler below also
            // catches what stol throws for text without digits or a value too large for long.
            if (used != velocity->size()) throw std::invalid_argument("trailing");
            velocity_value = parsed;
        } catch (const std::exception &) {
            return usage_error("--velocity needs an integer, got `" + *velocity + "`");
        }
    }
    json call_args = {{"params", record}, {"velocity", velocity_value}, {"sampleRate", kDefaultSampleRate}};
    // The WAV header gets the same constant as the command; if the two differed, the hit would
    // play back at the wrong pitch and length.
    return write_pcm_wav(dispatcher.call(json_request("po32_synth_hit", call_args)), kDefaultSampleRate, *out);
}

} // namespace voltane::cli
