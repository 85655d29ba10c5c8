/*
 * Plays one sound at a time for the pages. A play request carries its samples as the raw body and
 * their format in headers, and both are checked before the current sound is touched, so a bad
 * request does not interrupt it. The shared Player then replaces the old playback under its mutex
 * and gives the new one the next id. Position and stop name that id, which keeps a late request
 * for a replaced sound from reaching its successor.
 */
#include "audio_io/audio_out_commands.h"

#include "audio_io/playback.h"
#include "audio_io/service_command.h"

#include <charconv>
#include <memory>
#include <mutex>

namespace voltane::audio_io {

using namespace commands;
using nlohmann::ordered_json;

namespace {

std::optional<int> integer_header(const Request &request, const char *name) {
    auto text = request.header(name);
    int value = 0;
    // Parsing ends at the first character that is not part of the number, so "48000 Hz" reads as
    // 48000. A missing header, text that starts with no number and a value too large for int all
    // give nullopt.
    if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc{})
        return std::nullopt;
    return value;
}

Result<PlaybackFormat> read_format(const Request &request) {
    if (!request.body_is_raw)
        return fail(std::string("play takes the samples as a raw float32 body"));
    const auto rate = integer_header(request, "sample-rate");
    if (!rate || *rate < 1000 || *rate > 768000)
        return fail(std::string("the header \"sample-rate\" must be a rate in Hz"));
    const auto channels = integer_header(request, "channels");
    if (!channels || (*channels != 1 && *channels != 2))
        return fail(std::string("the header \"channels\" must be 1 or 2"));
    // A stereo frame is 8 bytes, so a 12-byte body is refused with 4 left over. The empty body
    // needs its own test, as 0 divides evenly.
    const std::size_t frame_bytes = sizeof(float) * *channels;
    if (request.body.empty() || request.body.size() % frame_bytes != 0)
        return fail(std::string("the body must hold whole frames of float32 samples"));
    return PlaybackFormat{*rate, *channels};
}

// One sound at a time: a new one stops the one before.
class Player {
  public:
    Player(MakeSink make_sink, PostEvent post) : make_sink_(std::move(make_sink)), post_(std::move(post)) {}

    Response play(const Request &request) {
        auto format = read_format(request);
        if (!format)
            return TextError{format.error()};
        std::lock_guard lock(mutex_);
        playback_.reset(); // reports "stopped" for the one playing
        const std::uint32_t id = next_id_++;
        // Whole frames over the rate: 384000 bytes of stereo are 48000 frames, which at 48000 Hz
        // last 1 second.
        const double seconds = double(request.body.size() / (sizeof(float) * format->channels)) / format->sample_rate;
        // The listener holds copies and never touches the Player. The reset above reports an end
        // while the mutex is held, so a listener that locked it could deadlock.
        auto playback = Playback::start(
            make_sink_(), *format, request.body, [post = post_, id](const std::string &reason, const std::string &message) {
                ordered_json event{{"playId", id}, {"reason", reason}};
                if (!message.empty())
                    event["message"] = message;
                post("audio-out-ended", std::move(event));
            });
        if (!playback)
            return TextError{playback.error()};
        playback_ = std::move(*playback);
        play_id_ = id;
        return JsonAnswer{{{"playId", id}, {"seconds", seconds}}};
    }

    Response position(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        // A sound that ended keeps its place until the next play, so its position can still be
        // asked.
        if (!playback_ || play_id_ != id)
            return TextError{"there is no playback " + std::to_string(id)};
        return JsonAnswer{{{"seconds", playback_->seconds_played()}, {"playing", playback_->playing()}}};
    }

    Response stop(std::uint32_t id) {
        std::lock_guard lock(mutex_);
        // An unknown or replaced id is no error: the answer is null either way, so a stop that
        // arrives late does no harm.
        if (playback_ && play_id_ == id)
            playback_->stop();
        return JsonAnswer{nullptr};
    }

  private:
    MakeSink make_sink_;
    PostEvent post_;
    std::mutex mutex_; // guards the playback and the ids
    std::unique_ptr<Playback> playback_;
    std::uint32_t play_id_ = 0;
    std::uint32_t next_id_ = 1;
};

Result<std::uint32_t> read_play_id(const Request &request) {
    return decode_field<std::uint32_t>(request.args, "playId");
}

} // namespace

void register_audio_out_commands(CommandTable &table, MakeSink make_sink, const std::string &missing,
                                 PostEvent post) {
    // An empty `make_sink` leaves the player null, yet the ops below are still registered, with
    // `unsupported` as their answer.
    auto player = make_sink ? std::make_shared<Player>(std::move(make_sink), std::move(post)) : nullptr;
    const std::string unsupported = "Native playback isn't supported on this platform: " + missing;
    auto add = [&](const char *op, std::function<Response(Player &, const Request &)> body) {
        add_service_command(table, std::string("plugin:audio-out|") + op, player, unsupported, std::move(body));
    };
    add("play", [](Player &player, const Request &request) { return player.play(request); });
    add("position", [](Player &player, const Request &request) -> Response {
        auto id = read_play_id(request);
        if (!id)
            return TextError{id.error()};
        return player.position(*id);
    });
    add("stop", [](Player &player, const Request &request) -> Response {
        auto id = read_play_id(request);
        if (!id)
            return TextError{id.error()};
        return player.stop(*id);
    });
}

} // namespace voltane::audio_io
