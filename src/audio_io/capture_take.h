// One take recorded from an input: source → audioconvert → F32LE at the source's own rate →
// appsink, the samples kept in a spool up to the take's longest length. Levels and the take's
// end are reported from GStreamer's threads through the listener.
#pragma once

#include "audio_io/input_error.h"
#include "audio_io/level_meter.h"
#include "audio_io/sample_spool.h"
#include "audio_io/gst_ptr.h"
#include "commands/result.h"

#include <gst/app/gstappsink.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace voltane::audio_io {

struct CaptureFormat {
    int sample_rate = 48000;
    int channels = 1;
    std::uint64_t max_frames = 0;
};

struct CaptureListener {
    // About every 20 ms of audio: the level of each channel and the frames captured so far.
    std::function<void(std::array<float, 2> levels, std::uint64_t frames)> level;
    // The take stopped by itself: "full" (the longest length was reached) or "lost" (the input
    // went away or failed). Called at most once, never after `finish`.
    std::function<void(const std::string &reason, const std::string &message)> ended;
};

struct CapturedAudio {
    int sample_rate = 0;
    int channels = 0;
    SampleSpool samples;
};

class CaptureTake {
  public:
    // Records from `source` (the take owns it from here). Answers once samples flow, or with the
    // input's error when it does not start.
    static Result<std::unique_ptr<CaptureTake>, InputError>
    start(GstElement *source, CaptureFormat format, CaptureListener listener);

    ~CaptureTake();
    CaptureTake(const CaptureTake &) = delete;
    CaptureTake &operator=(const CaptureTake &) = delete;

    // Releases the input (when still open) and hands over every sample kept.
    CapturedAudio finish();
    // Whether the take still records (it has not stopped by itself).
    bool running() const { return !stopped_by_itself_; }

  private:
    CaptureTake(CaptureFormat format, CaptureListener listener);

    static GstFlowReturn on_sample(GstAppSink *sink, gpointer self);
    GstFlowReturn take_samples(GstSample *sample);
    std::optional<InputError> wait_until_flowing();
    void watch_bus();
    void stop_by_itself(const char *reason, const std::string &message);
    void release_input();

    CaptureFormat format_;
    CaptureListener listener_;
    GstPtr<GstElement> pipeline_;
    std::thread bus_thread_;

    std::mutex mutex_; // guards the spool, the peaks and the report count
    std::condition_variable flowing_changed_;
    bool flowing_ = false;
    SampleSpool spool_;
    PeakWindow peaks_;
    std::uint64_t frames_since_report_ = 0;

    std::atomic<bool> stopped_by_itself_{false};
    std::atomic<bool> silenced_{false}; // no more reports: ended, finished or being destroyed
    std::atomic<bool> quit_{false};     // tells the bus watcher to return
};

} // namespace voltane::audio_io
