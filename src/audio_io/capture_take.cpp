#include "audio_io/capture_take.h"

#include "audio_io/pipeline_bus.h"

#include <chrono>
#include <utility>

namespace voltane::audio_io {

namespace {

// How long `start` waits for the first samples before answering anyway: an input that opened
// without complaint but delivers nothing yet is still a take the user may stop.
constexpr auto kFirstSamplesWait = std::chrono::seconds(3);

GstElement *make(const char *factory) {
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

CaptureTake::CaptureTake(CaptureFormat format, CaptureListener listener)
    : format_(format), listener_(std::move(listener)), spool_(format.channels, format.max_frames),
      peaks_(format.channels) {}

Result<std::unique_ptr<CaptureTake>, InputError>
CaptureTake::start(GstElement *source, CaptureFormat format, CaptureListener listener) {
    std::unique_ptr<CaptureTake> take(new CaptureTake(format, std::move(listener)));
    take->pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("capture"))));
    GstElement *convert = make("audioconvert");
    GstElement *filter = make("capsfilter");
    GstElement *sink = make("appsink");
    // Never resampled: the rate is the source's own, so a rate it cannot give fails as "format".
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout",
                                        G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT,
                                        format.sample_rate, "channels", G_TYPE_INT, format.channels,
                                        nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    // A live input sets the pace; the sink takes every block at once and never drops one.
    g_object_set(sink, "sync", FALSE, "drop", FALSE, "max-buffers", 0u, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &CaptureTake::on_sample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, take.get(), nullptr);

    gst_bin_add_many(GST_BIN(take->pipeline_.get()), source, convert, filter, sink, nullptr);
    if (!gst_element_link_many(source, convert, filter, sink, nullptr))
        return fail(InputError{"format", "the input cannot give float samples"});

    if (gst_element_set_state(take->pipeline_.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        GstPtr<GstBus> bus(gst_element_get_bus(take->pipeline_.get()));
        GstMessagePtr error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
        InputError failure = error ? input_error_of(error.get())
                                   : InputError{"failed", "the input did not start"};
        take->silenced_ = true;
        take->release_input();
        return fail(std::move(failure));
    }
    if (auto failure = take->wait_until_flowing()) {
        take->silenced_ = true;
        take->release_input();
        return fail(std::move(*failure));
    }
    if (take->stopped_by_itself_)
        take->release_input();
    else
        take->bus_thread_ = std::thread([raw = take.get()] { raw->watch_bus(); });
    return take;
}

std::optional<InputError> CaptureTake::wait_until_flowing() {
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline_.get()));
    const auto deadline = std::chrono::steady_clock::now() + kFirstSamplesWait;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::unique_lock lock(mutex_);
            if (flowing_changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return flowing_; }))
                return std::nullopt;
        }
        GstMessagePtr message(gst_bus_pop_filtered(
            bus.get(), GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        if (message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
            return input_error_of(message.get());
        if (message) {
            stop_by_itself("lost", "the input ended");
            return std::nullopt;
        }
    }
    return std::nullopt;
}

GstFlowReturn CaptureTake::on_sample(GstAppSink *sink, gpointer self) {
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (sample == nullptr)
        return GST_FLOW_EOS;
    const GstFlowReturn flow = static_cast<CaptureTake *>(self)->take_samples(sample);
    gst_sample_unref(sample);
    return flow;
}

GstFlowReturn CaptureTake::take_samples(GstSample *sample) {
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_FLOW_OK;
    const auto *samples = reinterpret_cast<const float *>(map.data);
    const std::size_t frames = map.size / (sizeof(float) * format_.channels);

    bool report = false;
    bool full = false;
    bool first = false;
    std::array<float, 2> levels{};
    std::uint64_t total = 0;
    {
        std::lock_guard lock(mutex_);
        const std::size_t kept = spool_.append(samples, frames);
        peaks_.push(samples, kept);
        frames_since_report_ += kept;
        total = spool_.frames();
        full = spool_.full();
        // One report per ~20 ms of audio, counted in frames so it follows the input's own clock.
        if (frames_since_report_ * 50 >= static_cast<std::uint64_t>(format_.sample_rate) || full) {
            frames_since_report_ = 0;
            levels = peaks_.levels();
            report = true;
        }
        first = !std::exchange(flowing_, true);
    }
    gst_buffer_unmap(buffer, &map);
    // Only the start waits for the samples to flow; later buffers need wake nobody.
    if (first)
        flowing_changed_.notify_all();
    if (report && !silenced_ && listener_.level)
        listener_.level(levels, total);
    if (!full)
        return GST_FLOW_OK;
    stop_by_itself("full", "the take reached its longest length of " + std::to_string(format_.max_frames) + " frames");
    // Ending the stream here stops the source; the bus then sees the end and releases the input.
    return GST_FLOW_EOS;
}

void CaptureTake::watch_bus() {
    watch_pipeline_ends(pipeline_.get(), quit_, [this](GstMessage *message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            stop_by_itself("lost", input_error_of(message).message);
        else // the end of the stream: the take is full, or the input went away
            stop_by_itself("lost", "the input ended");
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    });
}

void CaptureTake::stop_by_itself(const char *reason, const std::string &message) {
    if (stopped_by_itself_.exchange(true))
        return;
    if (!silenced_.exchange(true) && listener_.ended)
        listener_.ended(reason, message);
}

void CaptureTake::release_input() {
    if (bus_thread_.joinable()) {
        end_watch(pipeline_.get(), quit_);
        bus_thread_.join();
    }
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

CapturedAudio CaptureTake::finish() {
    silenced_ = true;
    release_input();
    std::lock_guard lock(mutex_);
    // The spool itself is handed over: copying a long take into one block costs more than the
    // rest of stopping it.
    return {format_.sample_rate, format_.channels, std::move(spool_)};
}

CaptureTake::~CaptureTake() {
    silenced_ = true;
    if (pipeline_)
        release_input();
}

} // namespace voltane::audio_io
