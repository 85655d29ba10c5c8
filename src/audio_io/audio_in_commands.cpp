/*
 * Lets the pages record from a native input: a reader checks an op's arguments, then one shared
 * Recorder acts on them. A start opens the input and holds the running take; a stop moves that
 * take out, finishes it and hands its audio to the kept takes under the same id, where read and
 * measure look for it. The Recorder's mutex covers the current take and the ids, not the kept
 * takes. Without an input backend there is no Recorder, and the ops are registered with the text
 * that says why.
 */
#include "audio_io/audio_in_commands.h"

#include "audio_io/capture_take.h"
#include "audio_io/kept_take_store.h"
#include "audio_io/service_command.h"

#include <cstring>
#include <mutex>

namespace voltane::audio_io {

using namespace commands;
using nlohmann::ordered_json;

namespace {

struct StartArgs {
    std::optional<std::string> device_id;
    int channels = 1;
    std::uint64_t max_frames = 0;
};

Result<StartArgs> read_start(const Request &request) {
    auto device_id = decode_optional_field<std::string>(request.args, "deviceId");
    if (!device_id)
        return fail(device_id.error());
    auto channels = decode_field<std::uint32_t>(request.args, "channels");
    if (!channels)
        return fail(channels.error());
    if (*channels != 1 && *channels != 2)
        return fail(std::string("`channels` must be 1 or 2"));
    auto max_frames = decode_field<std::uint64_t>(request.args, "maxFrames");
    if (!max_frames)
        return fail(max_frames.error());
    if (*max_frames == 0)
        return fail(std::string("`maxFrames` must be at least 1"));
    // The dereference takes off the Result alone: what remains is still an optional, and an empty
    // one goes on to `open` as it is. The cast cannot overflow, since the channel count is 1 or 2
    // by now.
    return StartArgs{*device_id, static_cast<int>(*channels), *max_frames};
}

// One take records at a time: the one recording, or the one that stopped by itself and waits
// for `stop`. A take that stopped by itself gives way to the next `start`. Stopped takes wait in
// the kept takes until the page drops them.
class Recorder {
  public:
    Recorder(std::shared_ptr<InputBackend> inputs, std::shared_ptr<KeptTakeStore> kept, PostEvent post)
        : inputs_(std::move(inputs)), kept_(std::move(kept)), post_(std::move(post)) {}

    Response list() {
        ordered_json inputs = ordered_json::array();
        for (const auto &input : inputs_->list())
            inputs.push_back({{"id", input.id}, {"label", input.label}, {"isDefault", input.is_default}});
        return JsonAnswer{{{"inputs", std::move(inputs)}}};
    }

    Response start(const StartArgs &args) {
        // Held for the whole start, which can wait seconds for the first samples, so a stop or
        // abort sent meanwhile waits too. The capture may call its listener from within this call,
        // so a listener that locked this mutex would deadlock; the two below use just their own
        // copies of `post` and the id.
        std::lock_guard lock(mutex_);
        if (take_ && take_->running())
            return TextError{"already recording"};
        // A take that stopped by itself still holds its samples, and they are lost here.
        // Destroying it also shuts its pipeline down before an input is opened again. If the open
        // then fails, the old take is gone all the same.
        take_.reset();
        kept_->make_room();
        auto input = inputs_->open(args.device_id);
        if (!input)
            return input_failure(input.error());
        // Drawn before the capture starts, because events can be posted before the page has the
        // answer with the id. A failed start uses its id up: if take 1 fails to start, the next
        // one is 2.
        const std::uint32_t id = next_id_++;
        CaptureListener listener{
            [post = post_, id](std::array<float, 2> levels, std::uint64_t frames) {
                post("audio-in-level", {{"takeId", id}, {"levels", {levels[0], levels[1]}}, {"frames", frames}});
            },
            [post = post_, id](const std::string &reason, const std::string &message) {
                post("audio-in-ended", {{"takeId", id}, {"reason", reason}, {"message", message}});
            }};
        auto take = CaptureTake::start(input->source, {input->sample_rate, args.channels, args.max_frames},
                                       std::move(listener));
        if (!take)
            return input_failure(take.error());
        take_ = std::move(*take);
        take_id_ = id;
        return JsonAnswer{{{"takeId", id},
                           {"sampleRate", input->sample_rate},
                           {"channels", args.channels},
                           {"inputName", input->name}}};
    }

    Response stop(std::uint32_t id) {
        // Taking the take out under the lock means that of two stops for one id, the second finds
        // nothing. `finish` then runs unlocked, so joining the bus thread and closing the input
        // hold up no other op.
        std::unique_ptr<CaptureTake> take = release(id);
        if (!take)
            return TextError{"not recording"};
        CapturedAudio audio = take->finish();
        // Built before `keep`, because the audio is given away there and its frame count must be
        // read first.
        ordered_json answer = header_of(audio.sample_rate, audio.channels, audio.samples.frames());
        kept_->keep(id, std::move(audio));
        return JsonAnswer{std::move(answer)};
    }

    Response read(const KeptTakeRef &ref) const {
        auto audio = kept_->read(ref);
        if (!audio)
            return TextError{audio.error()};
        // The size is in bytes, not frames: 960 samples, which is 480 stereo frames, make a body
        // of 3840 bytes.
        std::vector<std::uint8_t> bytes(audio->samples.size() * sizeof(float));
        std::memcpy(bytes.data(), audio->samples.data(), bytes.size()); // float32 LE, as recorded
        return FramedAnswer{header_of(audio->sample_rate, audio->channels, audio->frames), std::move(bytes)};
    }

    Response measure(const KeptTakeRef &ref, float threshold) const {
        auto measured = kept_->measure(ref, threshold);
        if (!measured)
            return TextError{measured.error()};
        const auto &loud = measured->loud;
        // Both arms are spelled as JSON values because a conditional needs one common type; a
        // frame number and a bare nullptr have none.
        return JsonAnswer{{{"loudFirst", loud ? ordered_json(loud->first) : ordered_json(nullptr)},
                           {"loudLast", loud ? ordered_json(loud->second) : ordered_json(nullptr)},
                           {"peak", measured->peak}}};
    }

    Response abort(std::uint32_t id) {
        // The returned pointer is dropped at the end of this statement, and the take's destructor
        // silences its listener before it closes the input. An id that is not the current take's
        // gets null back here, so the kept takes are tried as well.
        release(id); // the take, its input and its samples go here
        kept_->drop(id);
        return JsonAnswer{nullptr};
    }

  private:
    static ordered_json header_of(int sample_rate, int channels, std::uint64_t frames) {
        return {{"sampleRate", sample_rate}, {"channels", channels}, {"frames", frames}};
    }

    static Response input_failure(const InputError &error) {
        return JsonError{{{"code", error.code}, {"message", error.message}}};
    }

    // Does not ask whether the take still runs, so one that stopped by itself can be stopped and
    // kept like any other. The move leaves `take_` null, which is what marks the recorder as free.
    std::unique_ptr<CaptureTake> release(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        if (!take_ || take_id_ != id)
            return nullptr;
        return std::move(take_);
    }

    std::shared_ptr<InputBackend> inputs_;
    std::shared_ptr<KeptTakeStore> kept_;
    PostEvent post_;
    std::mutex mutex_; // guards the take and the ids
    std::unique_ptr<CaptureTake> take_;
    // Has meaning only while `take_` is set; after a release it keeps the old number, so test
    // `take_` first.
    std::uint32_t take_id_ = 0;
    std::uint32_t next_id_ = 1;
};

Result<std::uint32_t> read_take_id(const Request &request) {
    return decode_field<std::uint32_t>(request.args, "takeId");
}

// {takeId, start?, end?}: the frames of a kept take, all of them unless both ends are given.
Result<KeptTakeRef> read_take_ref(const Request &request) {
    auto id = read_take_id(request);
    if (!id)
        return fail(id.error());
    auto start = decode_optional_field<std::uint64_t>(request.args, "start");
    if (!start)
        return fail(start.error());
    auto end = decode_optional_field<std::uint64_t>(request.args, "end");
    if (!end)
        return fail(end.error());
    KeptTakeRef ref{*id, std::nullopt};
    // One end alone is refused rather than filled in: start 100 by itself fails, start 100 with
    // end 200 picks that span, and neither leaves `frames` empty for the whole take. The two ends
    // are passed on as given, without being compared here.
    if (start->has_value() != end->has_value())
        return fail(std::string("give both `start` and `end`, or neither"));
    if (start->has_value())
        ref.frames = FrameSpan{**start, **end};
    return ref;
}

struct MeasureArgs {
    KeptTakeRef ref;
    float threshold = 0;
};

Result<MeasureArgs> read_measure(const Request &request) {
    // Shares the reader of `read`, so the rule about giving both ends or neither holds here too.
    auto ref = read_take_ref(request);
    if (!ref)
        return fail(ref.error());
    auto threshold = decode_field<float>(request.args, "threshold");
    if (!threshold)
        return fail(threshold.error());
    return MeasureArgs{*ref, *threshold};
}

// An op whose arguments `read` takes from the request; arguments it cannot read answer with its
// message and never reach `answer`.
template <class Read, class Answer> std::function<Response(Recorder &, const Request &)> op(Read read, Answer answer) {
    // Captures by value, because the returned function lives on in the command table after `op`
    // has returned.
    return [read, answer](Recorder &recorder, const Request &request) -> Response {
        auto args = read(request);
        if (!args)
            return TextError{args.error()};
        return answer(recorder, *args);
    };
}

} // namespace

void register_audio_in_commands(CommandTable &table, AppState &state, std::shared_ptr<InputBackend> inputs,
                                const std::string &missing, PostEvent post) {
    std::shared_ptr<Recorder> recorder;
    if (inputs) {
        auto kept = std::make_shared<KeptTakeStore>();
        // The state and the recorder share this one store, so commands elsewhere see the takes
        // that `stop` keeps. It must be provided before the next line moves the pointer away.
        state.provide<KeptTakes>(kept);
        recorder = std::make_shared<Recorder>(std::move(inputs), std::move(kept), std::move(post));
    }
    const std::string unsupported = "Native capture isn't supported on this platform: " + missing;
    // `recorder` may be null here; the ops are registered either way, with `unsupported` as the
    // text to answer then.
    auto add = [&](const char *op, std::function<Response(Recorder &, const Request &)> body) {
        add_service_command(table, std::string("plugin:audio-in|") + op, recorder, unsupported, std::move(body));
    };
    add("list", [](Recorder &recorder, const Request &) { return recorder.list(); });
    add("start", op(read_start, [](Recorder &recorder, const StartArgs &args) { return recorder.start(args); }));
    add("stop", op(read_take_id, [](Recorder &recorder, std::uint32_t id) { return recorder.stop(id); }));
    add("read", op(read_take_ref, [](Recorder &recorder, const KeptTakeRef &ref) { return recorder.read(ref); }));
    add("measure", op(read_measure, [](Recorder &recorder, const MeasureArgs &args) {
            return recorder.measure(args.ref, args.threshold);
        }));
    add("abort", op(read_take_id, [](Recorder &recorder, std::uint32_t id) { return recorder.abort(id); }));
}

} // namespace voltane::audio_io
