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
        GstMessagePtr message(gst_bus_timed_pop_filtered(
            bus.get(), kBusPoll, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS)));
        if (message)
            on_end(message.get());
    }
}

} // namespace voltane::audio_io
