// Following a running pipeline's bus from a thread of its own: both capture and playback end on
// an error or the end of the stream, and check often whether they were asked to quit.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <functional>

namespace voltane::audio_io {

// Hands every error and end-of-stream message of `pipeline` to `on_end` until `quit` is set,
// looking at the flag at least every 50 ms. A pipeline set back to NULL drops what is posted to
// its bus, so a quit message could never arrive: the flag is what ends the watch.
void watch_pipeline_ends(GstElement *pipeline, const std::atomic<bool> &quit,
                         const std::function<void(GstMessage *)> &on_end);

// Sets `quit` and wakes the watch of `pipeline` at once, so that whoever joins it need not wait
// out a poll. Before the pipeline goes back to NULL only; later the flag alone ends the watch.
void end_watch(GstElement *pipeline, std::atomic<bool> &quit);

} // namespace voltane::audio_io
