/*
 * Runs the loop that waits on a pipeline's bus, and provides the call that makes it return early.
 */
#include "audio_io/pipeline_bus.h"

#include "audio_io/gst_ptr.h"

namespace voltane::audio_io {

namespace {
constexpr GstClockTime kBusPoll = 50 * GST_MSECOND;
}

void watch_pipeline_ends(GstElement *pipeline, const std::atomic<bool> &quit,
                         const std::function<void(GstMessage *)> &on_end) {
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline));
    while (!quit) {
        // The filtered pop discards messages of other types, so they do not pile up on the bus.
        GstMessagePtr message(gst_bus_timed_pop_filtered(
            bus.get(), kBusPoll, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_APPLICATION)));
        if (message && GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_APPLICATION) // a wake-up from end_watch
            on_end(message.get());
    }
}

void end_watch(GstElement *pipeline, std::atomic<bool> &quit) {
    // Set before posting: a watch woken first could see the flag still false and wait again.
    quit = true;
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline));
    gst_bus_post(bus.get(), gst_message_new_application(GST_OBJECT(pipeline), nullptr));
}

} // namespace voltane::audio_io
