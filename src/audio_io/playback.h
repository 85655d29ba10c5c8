// One sound played to an output: the whole buffer goes into an appsrc, followed by the end of
// the stream, then audioconvert → audioresample → the sink. The end is reported once, from
// the thread that watches the pipeline: "done", "stopped" or "failed".
#pragma once

#include "audio_io/gst_ptr.h"
#include "commands/result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace voltane::audio_io {

struct PlaybackFormat {
    int sample_rate = 48000;
    int channels = 1;
};

class Playback {
  public:
    using Ended = std::function<void(const std::string &reason, const std::string &message)>;

    // Plays `samples` (interleaved float32 LE) to `sink` (the playback owns it from here);
    // answers once the stream is playing, or with GStreamer's text when it does not start.
    static Result<std::unique_ptr<Playback>> start(GstElement *sink, PlaybackFormat format,
                                                   std::vector<std::uint8_t> samples, Ended ended);

    // Stops a playback still running (its end reads "stopped").
    ~Playback();
    Playback(const Playback &) = delete;
    Playback &operator=(const Playback &) = delete;

    void stop();
    // Seconds played so far by the pipeline's clock; after the end, where it ended.
    double seconds_played() const;
    bool playing() const { return !ended_; }

  private:
    explicit Playback(Ended ended) : ended_report_(std::move(ended)) {}

    void watch_bus();
    void end(const char *reason, const std::string &message);
    double query_seconds() const;

    Ended ended_report_;
    GstPtr<GstElement> pipeline_;
    std::thread bus_thread_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> quit_{false}; // tells the bus watcher to stop the playback and return
    mutable std::mutex mutex_; // guards final_seconds_
    double final_seconds_ = 0.0;
};

} // namespace voltane::audio_io
