// How the audio services tell the pages what happened. Called from GStreamer's threads; the
// shell moves each event to its main thread before it reaches the event bus.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace voltane::audio_io {

using PostEvent = std::function<void(const std::string &event, nlohmann::ordered_json payload)>;

} // namespace voltane::audio_io
