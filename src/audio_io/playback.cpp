/*
 * Plays one block of samples through a GStreamer pipeline and reports how it ended. start builds
 * the pipeline, queues all the data and waits for it to play before launching the watcher thread.
 * That thread alone calls end, whether the stream finished, failed or was asked to stop, and it
 * lives on until stop joins it. After the end, seconds_played answers from a stored position
 * instead of the pipeline.
 */
#include "audio_io/playback.h"

#include "audio_io/input_error.h"
#include "audio_io/pipeline_bus.h"

#include <gst/app/gstappsrc.h>

namespace voltane::audio_io {

namespace {

// A sink may take a while to open its device on a busy machine.
constexpr GstClockTime kStartWait = 10 * GST_SECOND;

// The samples stay in their vector until GStreamer lets go of the buffer.
GstBuffer *wrap(std::vector<std::uint8_t> samples, GstClockTime duration) {
    // The vector moves to the heap so its data outlives this call; the buffer's release callback
    // deletes it.
    auto *held = new std::vector<std::uint8_t>(std::move(samples));
    GstBuffer *buffer = gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, held->data(), held->size(), 0, held->size(), held,
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t> *>(data); });
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = duration;
    return buffer;
}

std::string error_text(GstElement *pipeline) {
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline));
    GstMessagePtr error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    return error ? input_error_of(error.get()).message : "the audio output did not start";
}

} // namespace

Result<std::unique_ptr<Playback>> Playback::start(GstElement *sink, PlaybackFormat format,
                                                  std::vector<std::uint8_t> samples, Ended ended) {
    std::unique_ptr<Playback> playback(new Playback(std::move(ended)));
    GstElement *pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("playback")));
    playback->pipeline_.reset(pipeline);
    GstElement *source = gst_element_factory_make("appsrc", nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout",
                                        G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                                        format.sample_rate, "channels", G_TYPE_INT, format.channels,
                                        nullptr);
    // Zero lifts the queue's byte limit, since the whole sound is pushed at once.
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "max-bytes", guint64(0), nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, sink, nullptr);
    if (!gst_element_link_many(source, convert, resample, sink, nullptr))
        return fail(std::string("the audio output cannot play float samples"));

    // Counted before the samples are moved away: 96000 bytes of mono make 24000 frames, or 0.5 s
    // at 48000 Hz.
    const std::uint64_t frames = samples.size() / (sizeof(float) * format.channels);
    const GstClockTime duration = gst_util_uint64_scale(frames, GST_SECOND, format.sample_rate);
    gst_app_src_push_buffer(GST_APP_SRC(source), wrap(std::move(samples), duration));
    gst_app_src_end_of_stream(GST_APP_SRC(source));

    // The state change may complete asynchronously, so its outcome is awaited for up to
    // kStartWait.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline, nullptr, nullptr, kStartWait) != GST_STATE_CHANGE_SUCCESS) {
        // Read before going to NULL, which flushes the bus and the error with it.
        std::string text = error_text(pipeline);
        playback->ended_ = true;
        gst_element_set_state(pipeline, GST_STATE_NULL);
        return fail(std::move(text));
    }
    playback->bus_thread_ = std::thread([raw = playback.get()] { raw->watch_bus(); });
    return playback;
}

void Playback::watch_bus() {
    watch_pipeline_ends(pipeline_.get(), quit_, [this](GstMessage *message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            end("done", "");
        else
            end("failed", input_error_of(message).message);
    });
    // Reached once quit_ is set; does nothing when an end was already reported.
    end("stopped", "");
}

void Playback::end(const char *reason, const std::string &message) {
    if (ended_)
        return;
    {
        std::lock_guard lock(mutex_);
        // Asked for before the pipeline goes to NULL, where the query would fail and give 0.
        final_seconds_ = query_seconds();
    }
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    // Set after final_seconds_ is stored, so a reader that sees it finds the position, and before
    // the report, so playing() is already false there.
    ended_ = true;
    if (ended_report_)
        ended_report_(reason, message);
}

double Playback::query_seconds() const {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position) || position < 0)
        return 0.0;
    return double(position) / GST_SECOND;
}

double Playback::seconds_played() const {
    if (ended_) {
        std::lock_guard lock(mutex_);
        return final_seconds_;
    }
    return query_seconds();
}

void Playback::stop() {
    if (!bus_thread_.joinable())
        return;
    quit_ = true;
    bus_thread_.join();
}

Playback::~Playback() {
    // The watcher thread uses this object, so it must be joined before the members are destroyed.
    stop();
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

} // namespace voltane::audio_io
