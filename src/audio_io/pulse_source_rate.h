// The sample rate a PulseAudio source runs at. GStreamer's pulse source would otherwise settle on
// a rate of its own choosing and let the sound server resample, which the take must never be.
#pragma once

#include <optional>
#include <string>

namespace voltane::audio_io {

// The rate of the source named `name` ("" for the server's default source), or nothing when
// no sound server answers or it has no such source.
std::optional<int> pulse_source_rate(const std::string &name);

} // namespace voltane::audio_io
