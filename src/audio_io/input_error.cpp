/*
 * Sorts GStreamer errors into a few short codes: input_error_of unpacks a bus message, and
 * input_error_code picks the code from the parsed error and the flow return found beside it.
 */
#include "audio_io/input_error.h"

namespace voltane::audio_io {

std::string input_error_code(const GError &error, GstFlowReturn flow) {
    // Checked before the domain: a GST_STREAM_ERROR_FAILED carrying this flow would otherwise fall
    // through to "failed".
    if (flow == GST_FLOW_NOT_NEGOTIATED)
        return "format";
    if (error.domain == GST_RESOURCE_ERROR) {
        switch (error.code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return "no-input";
        case GST_RESOURCE_ERROR_BUSY:
            return "busy";
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
            return "denied";
        default:
            return "failed";
        }
    }
    if ((error.domain == GST_CORE_ERROR && error.code == GST_CORE_ERROR_NEGOTIATION) ||
        (error.domain == GST_STREAM_ERROR &&
         (error.code == GST_STREAM_ERROR_FORMAT || error.code == GST_STREAM_ERROR_WRONG_TYPE)))
        return "format";
    return "failed";
}

InputError input_error_of(GstMessage *error_message) {
    GError *error = nullptr;
    gst_message_parse_error(error_message, &error, nullptr);
    const GstStructure *details = nullptr;
    gst_message_parse_error_details(error_message, &details);
    gint flow = GST_FLOW_OK;
    // Without details or without the field, flow stays GST_FLOW_OK and the error alone decides.
    // The details belong to the message and are not freed here.
    if (details != nullptr)
        gst_structure_get_int(details, "flow-return", &flow);
    InputError result{input_error_code(*error, static_cast<GstFlowReturn>(flow)), error->message};
    g_error_free(error);
    return result;
}

} // namespace voltane::audio_io
