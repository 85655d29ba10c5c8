/*
 * Probes GStreamer once and turns the result into the element names to record and play with, or
 * the reasons why that cannot work. The first call to audio_support starts GStreamer and runs the
 * probe; later calls get the same stored answer. Capture and playback are judged separately, so
 * one can be missing while the other works.
 */
#include "audio_io/gst_runtime.h"

#include "audio_io/gst_ptr.h"

#include <initializer_list>

namespace voltane::audio_io {

namespace {

bool installed(const char *name) {
    // The lookup returns a reference of its own, which the holder releases on return.
    GstPtr<GstElementFactory> factory(gst_element_factory_find(name));
    return factory != nullptr;
}

// The first of `choices` that is installed, or "".
std::string first_installed(std::initializer_list<const char *> choices) {
    for (const char *name : choices)
        if (installed(name))
            return name;
    return "";
}

// The first element of `needed` that is not installed, or "".
std::string first_missing(std::initializer_list<const char *> needed) {
    for (const char *name : needed)
        if (!installed(name))
            return name;
    return "";
}

AudioSupport read_support() {
    AudioSupport support;
    GError *error = nullptr;
    // Without GStreamer no lookup is possible, so both directions carry the same reason and both
    // element names stay empty.
    if (!gst_init_check(nullptr, nullptr, &error)) {
        support.capture_missing = support.playback_missing =
            std::string("GStreamer did not start (") + (error ? error->message : "no reason given") + ")";
        g_clear_error(&error);
        return support;
    }
    support.source = first_installed({"pulsesrc", "autoaudiosrc"});
    if (support.source.empty())
        support.capture_missing = "no audio source element (pulsesrc or autoaudiosrc) is installed";
    else if (auto missing = first_missing({"audioconvert", "capsfilter", "appsink"}); !missing.empty())
        support.capture_missing = "the GStreamer element " + missing + " is not installed";
    // A source alone is not enough: with pulsesrc installed but appsink absent, source is emptied
    // and capture_missing names appsink.
    if (!support.capture_missing.empty())
        support.source.clear();

    support.sink = first_installed({"pulsesink", "autoaudiosink"});
    if (support.sink.empty())
        support.playback_missing = "no audio sink element (pulsesink or autoaudiosink) is installed";
    else if (auto missing = first_missing({"appsrc", "audioconvert", "audioresample"}); !missing.empty())
        support.playback_missing = "the GStreamer element " + missing + " is not installed";
    if (!support.playback_missing.empty())
        support.sink.clear();
    return support;
}

} // namespace

const AudioSupport &audio_support() {
    // Initialised once even when threads race here; elements installed later go unnoticed.
    static const AudioSupport support = read_support();
    return support;
}

} // namespace voltane::audio_io
