// Owning holders for GStreamer objects, so every reference taken is visibly released.
#pragma once

#include <gst/gst.h>

#include <memory>

namespace voltane::audio_io {

struct GstObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr)
            gst_object_unref(object);
    }
};

template <class T> using GstPtr = std::unique_ptr<T, GstObjectUnref>;

struct GstMessageUnref {
    void operator()(GstMessage *message) const {
        if (message != nullptr)
            gst_message_unref(message);
    }
};
using GstMessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;

} // namespace voltane::audio_io
