// Why an input could not be opened or stopped by itself, in the terms the pages show: one of
// "no-input", "busy", "format", "denied" or "failed", with GStreamer's own text.
#pragma once

#include <gst/gst.h>

#include <string>

namespace voltane::audio_io {

struct InputError {
    std::string code;
    std::string message;
};

// Reads an error message posted on a pipeline's bus.
InputError input_error_of(GstMessage *error_message);
// The code for a GStreamer error; `flow` is the flow return the error carries (GST_FLOW_OK when
// none), since a failed caps negotiation arrives as a generic stream error naming its flow.
std::string input_error_code(const GError &error, GstFlowReturn flow);

} // namespace voltane::audio_io
