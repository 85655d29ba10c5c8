/*
 * Binds the PO-32 command names to the functions that render, decode, synthesise and parse. For
 * the commands with plain JSON arguments, a reader fills an argument struct through a chain of
 * Arguments calls, and the handler passes that struct on. The two decode commands take the whole
 * request and the application state instead, because their samples need not be in the JSON. In
 * every handler a failure becomes a TextError carrying the message, and a success becomes either a
 * PCM response or a JSON answer.
 */
#include "po32/commands.h"

#include "po32/decode_takes.h"
#include "po32/decode_transfer.h"
#include "po32/json_forms.h"
#include "po32/render.h"
#include "po32/synth/synth_hit.h"
#include "po32/take_inputs.h"

#include "commands/json_decode.h"
#include "commands/sample_transport.h"

namespace voltane::po32 {

using namespace voltane::commands;

namespace {

// This wrapper and the three after it fix the element decoder, leaving the (value, path) form that
// Arguments::get and maybe accept for a whole array.
Result<std::vector<InstrumentPatch>> decode_instruments(const json &value, std::string_view path) {
    return decode_array<InstrumentPatch>(value, path, decode_instrument_patch);
}
Result<std::vector<StepInput>> decode_steps(const json &value, std::string_view path) {
    return decode_array<StepInput>(value, path, decode_step_input);
}
Result<std::vector<PatternInput>> decode_patterns(const json &value, std::string_view path) {
    return decode_array<PatternInput>(value, path, decode_pattern_input);
}
Result<std::vector<uint8_t>> decode_u8_array(const json &value, std::string_view path) {
    return decode_array<uint8_t>(value, path, decode_u8);
}

// Reads one argument into `target`; on failure keeps the first message.
template <typename T> struct ArgumentReader {
    // Both references point into the Arguments object's state, so a reader is made for a single
    // call and not kept.
    const json &args;
    std::optional<std::string> &error;
    void required(std::string_view key, Decoder<T> decode, T &target) const {
        // The chain of calls itself is not cut short: after a failure each later read returns here
        // and leaves its target at its default.
        if (error) return;
        auto value = decode_field<T>(args, "", key, decode);
        if (value) target = std::move(*value);
        else error = value.error();
    }
    // The target is itself an optional, so the result is handed on as decoded and no default value
    // is substituted here.
    void optional(std::string_view key, Decoder<T> decode, std::optional<T> &target) const {
        if (error) return;
        auto value = decode_optional_field<T>(args, "", key, decode);
        if (value) target = std::move(*value);
        else error = value.error();
    }
};

// Arguments are read in the order of the command table, stopping at the first failure.
class Arguments {
  public:
    // Only a reference to the request's arguments is kept, so the request must outlive the chain;
    // the readers below ensure this by finishing it within one return statement.
    explicit Arguments(const Request &request) : args_(request.args) {}

    template <typename T> Arguments &get(std::string_view key, Decoder<T> decode, T &target) {
        ArgumentReader<T>{args_, error_}.required(key, decode, target);
        return *this;
    }
    template <typename T> Arguments &maybe(std::string_view key, Decoder<T> decode, std::optional<T> &target) {
        ArgumentReader<T>{args_, error_}.optional(key, decode, target);
        return *this;
    }
    // The value is taken by copy, and since C++17 the chain before `.finish(a)` is evaluated
    // before its argument, so the copy sees every field the reads have filled. After a failure the
    // partly filled copy is dropped and only the message is returned.
    template <typename T> Result<T> finish(T value) const {
        if (error_) return fail(*error_);
        return value;
    }

  private:
    const json &args_;
    std::optional<std::string> error_;
};

Response pcm_or_error(const Result<std::vector<float>> &samples) {
    if (!samples) return TextError{samples.error()};
    return pcm_response(*samples);
}

// The order of the calls decides which error is reported: if both "left" and "sampleRate" are
// malformed, the message is the one for "left", and "sampleRate" is not looked at.
Result<RenderInstrumentArgs> read_render_instrument(const Request &request) {
    RenderInstrumentArgs a;
    return Arguments(request)
        .get("instrument", decode_u8, a.instrument)
        .get("left", decode_params, a.left)
        .get("right", decode_params, a.right)
        .maybe("morph", decode_f32, a.morph)
        .get("sampleRate", decode_u32, a.sample_rate)
        .finish(a);
}

Result<RenderKitArgs> read_render_kit(const Request &request) {
    RenderKitArgs a;
    return Arguments(request)
        .get("instruments", decode_instruments, a.instruments)
        .get("sampleRate", decode_u32, a.sample_rate)
        .finish(a);
}

Result<RenderPatternArgs> read_render_pattern(const Request &request) {
    RenderPatternArgs a;
    return Arguments(request)
        .get("steps", decode_steps, a.steps)
        .get("patternNumber", decode_u8, a.pattern_number)
        .get("tempo", decode_u8, a.tempo)
        .get("swingTimes12", decode_u8, a.swing_times12)
        .maybe("morph", decode_f32, a.morph)
        .get("sampleRate", decode_u32, a.sample_rate)
        .finish(a);
}

// "patternChain" is the only argument read with maybe, so render_snapshot has to handle a snapshot
// without a chain, while a missing "patterns" is an error.
Result<RenderSnapshotArgs> read_render_snapshot(const Request &request) {
    RenderSnapshotArgs a;
    return Arguments(request)
        .get("instruments", decode_instruments, a.instruments)
        .get("patterns", decode_patterns, a.patterns)
        .get("tempo", decode_u8, a.tempo)
        .get("swingTimes12", decode_u8, a.swing_times12)
        .maybe("patternChain", decode_u8_array, a.pattern_chain)
        .get("sampleRate", decode_u32, a.sample_rate)
        .finish(a);
}

// All three fields are read with get, so a successful read has replaced every zero default; a
// velocity or rate of 0 seen by the handler was sent by the caller.
struct SynthHitArgs {
    Params params{};
    int32_t velocity = 0;
    uint32_t sample_rate = 0;
};

Result<SynthHitArgs> read_synth_hit(const Request &request) {
    SynthHitArgs a;
    return Arguments(request)
        .get("params", decode_params, a.params)
        .get("velocity", decode_i32, a.velocity)
        .get("sampleRate", decode_u32, a.sample_rate)
        .finish(a);
}

struct MtdrumArgs {
    std::string text;
};

Result<MtdrumArgs> read_mtdrum(const Request &request) {
    MtdrumArgs a;
    return Arguments(request).get("text", decode_string, a.text).finish(a);
}

// Adapts a plain render function to the handler signature, ignoring the request and the state. The
// function pointer is captured by value, so the returned lambda stays valid after this call ends.
template <typename Args> auto pcm_command(Result<std::vector<float>> (*render)(const Args &)) {
    return [render](const Args &args, const Request &, AppState &) -> Response { return pcm_or_error(render(args)); };
}

} // namespace

// The handlers hold no reference to anything local to this function, so the table can call them
// long after registration. Since they run on workers, whatever they touch through AppState must
// tolerate use from several threads.
void register_commands(CommandTable &table) {
    // Every PO-32 command runs on the worker pool so the window never waits on a render or a decode.
    table.add("po32_render_instrument", Runs::on_worker,
              with_args<RenderInstrumentArgs>(read_render_instrument, pcm_command(render_instrument)));
    table.add("po32_render_kit", Runs::on_worker, with_args<RenderKitArgs>(read_render_kit, pcm_command(render_kit)));
    table.add("po32_render_pattern", Runs::on_worker,
              with_args<RenderPatternArgs>(read_render_pattern, pcm_command(render_pattern)));
    table.add("po32_render_snapshot", Runs::on_worker,
              with_args<RenderSnapshotArgs>(read_render_snapshot, pcm_command(render_snapshot)));

    // Samples arrive as JSON, as a raw float32 body, or as a take the capture service keeps
    // (commands/sample_transport.h).
    table.add("po32_decode_transfer", Runs::on_worker, [](const Request &request, AppState &state) -> Response {
        // Input errors and decoding errors are checked separately, and the samples are read only
        // once the input is known to be present.
        auto input = read_sample_input(request, state);
        if (!input) return TextError{input.error()};
        auto output = decode_transfer(input->samples, input->sample_rate);
        if (!output) return TextError{output.error()};
        return JsonAnswer{std::move(*output)};
    });

    // Takes arrive as {"takes": [{"samples", "sampleRate"}, ...]} or, much faster for long
    // recordings, as one raw float32 body with the headers "take-lengths" and "sampleRate"
    // (po32/take_inputs.h), or as takes the capture service keeps.
    table.add("po32_decode_takes", Runs::on_worker, [](const Request &request, AppState &state) -> Response {
        auto takes = read_take_inputs(request, state);
        if (!takes) return TextError{takes.error()};
        // All takes go to the decoder in one call and yield a single report, so a failure here
        // answers for the whole set and not for one take.
        auto report = decode_takes(*takes);
        if (!report) return TextError{report.error()};
        return JsonAnswer{std::move(*report)};
    });

    table.add("po32_synth_hit", Runs::on_worker,
              with_args<SynthHitArgs>(read_synth_hit, [](const SynthHitArgs &args, const Request &, AppState &) -> Response {
                  // HitResult carries its own ok() and error instead of being a Result, so
                  // pcm_command does not fit and the conversion is written out.
                  HitResult hit = synth_hit(args.params, args.velocity, args.sample_rate);
                  if (!hit.ok()) return TextError{hit.error};
                  return pcm_response(hit.samples);
              }));
    table.add("po32_parse_mtdrum", Runs::on_worker,
              with_args<MtdrumArgs>(read_mtdrum, [](const MtdrumArgs &args, const Request &, AppState &) -> Response {
                  MtdrumResult parsed = parse_mtdrum(args.text);
                  if (!parsed.ok()) return TextError{parsed.error};
                  return JsonAnswer{to_json(parsed.params)};
              }));
}

} // namespace voltane::po32
