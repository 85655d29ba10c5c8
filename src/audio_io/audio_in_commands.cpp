#include "audio_io/audio_in_commands.h"

#include "audio_io/capture_take.h"
#include "audio_io/service_command.h"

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
    return StartArgs{*device_id, static_cast<int>(*channels), *max_frames};
}

// One take at a time: the one recording, or the one that stopped by itself and waits for
// `stop`. A take that stopped by itself gives way to the next `start`.
class Recorder {
  public:
    Recorder(std::shared_ptr<InputBackend> inputs, PostEvent post)
        : inputs_(std::move(inputs)), post_(std::move(post)) {}

    Response list() {
        ordered_json inputs = ordered_json::array();
        for (const auto &input : inputs_->list())
            inputs.push_back({{"id", input.id}, {"label", input.label}, {"isDefault", input.is_default}});
        return JsonAnswer{{{"inputs", std::move(inputs)}}};
    }

    Response start(const StartArgs &args) {
        std::lock_guard lock(mutex_);
        if (take_ && take_->running())
            return TextError{"already recording"};
        take_.reset();
        auto input = inputs_->open(args.device_id);
        if (!input)
            return input_failure(input.error());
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
        std::unique_ptr<CaptureTake> take = release(id);
        if (!take)
            return TextError{"not recording"};
        CapturedAudio audio = take->finish();
        return FramedAnswer{{{"sampleRate", audio.sample_rate}, {"channels", audio.channels}, {"frames", audio.frames}},
                            std::move(audio.bytes)};
    }

    Response abort(std::uint32_t id) {
        release(id); // the take, its input and its samples go here
        return JsonAnswer{nullptr};
    }

  private:
    static Response input_failure(const InputError &error) {
        return JsonError{{{"code", error.code}, {"message", error.message}}};
    }

    std::unique_ptr<CaptureTake> release(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        if (!take_ || take_id_ != id)
            return nullptr;
        return std::move(take_);
    }

    std::shared_ptr<InputBackend> inputs_;
    PostEvent post_;
    std::mutex mutex_; // guards the take and the ids
    std::unique_ptr<CaptureTake> take_;
    std::uint32_t take_id_ = 0;
    std::uint32_t next_id_ = 1;
};

Result<std::uint32_t> read_take_id(const Request &request) {
    return decode_field<std::uint32_t>(request.args, "takeId");
}

} // namespace

void register_audio_in_commands(CommandTable &table, std::shared_ptr<InputBackend> inputs,
                                const std::string &missing, PostEvent post) {
    auto recorder = inputs ? std::make_shared<Recorder>(std::move(inputs), std::move(post)) : nullptr;
    const std::string unsupported = "Native capture isn't supported on this platform: " + missing;
    auto add = [&](const char *op, std::function<Response(Recorder &, const Request &)> body) {
        add_service_command(table, std::string("plugin:audio-in|") + op, recorder, unsupported, std::move(body));
    };
    add("list", [](Recorder &recorder, const Request &) { return recorder.list(); });
    add("start", [](Recorder &recorder, const Request &request) -> Response {
        auto args = read_start(request);
        if (!args)
            return TextError{args.error()};
        return recorder.start(*args);
    });
    add("stop", [](Recorder &recorder, const Request &request) -> Response {
        auto id = read_take_id(request);
        if (!id)
            return TextError{id.error()};
        return recorder.stop(*id);
    });
    add("abort", [](Recorder &recorder, const Request &request) -> Response {
        auto id = read_take_id(request);
        if (!id)
            return TextError{id.error()};
        return recorder.abort(*id);
    });
}

} // namespace voltane::audio_io
