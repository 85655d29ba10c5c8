// Whether this machine can record and play through GStreamer, and with which elements: the
// PulseAudio ones when installed (they name and open sources exactly), else the automatic ones.
#pragma once

#include <string>

namespace voltane::audio_io {

struct AudioSupport {
    std::string source; // "pulsesrc" or "autoaudiosrc"; empty when capture cannot work
    std::string sink;   // "pulsesink" or "autoaudiosink"; empty when playback cannot work
    std::string capture_missing;  // why capture cannot work, when it cannot
    std::string playback_missing; // why playback cannot work, when it cannot
};

// Initialises GStreamer on first use and reads which elements are installed.
const AudioSupport &audio_support();

} // namespace voltane::audio_io
