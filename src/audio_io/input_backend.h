// How the capture service reaches the machine's inputs: the list the pages choose from, and an
// opened input ready to record. The service is tested with inputs of its own.
#pragma once

#include "audio_io/input_error.h"
#include "commands/result.h"

#include <gst/gst.h>

#include <optional>
#include <string>
#include <vector>

namespace voltane::audio_io {

struct InputInfo {
    std::string id;    // opens this input again
    std::string label; // the name the system shows
    bool is_default = false;
};

struct OpenedInput {
    GstElement *source = nullptr; // floating: the take that records it owns it
    int sample_rate = 48000;      // the input's own rate
    std::string name;
};

class InputBackend {
  public:
    virtual ~InputBackend() = default;
    virtual std::vector<InputInfo> list() = 0;
    // The input `id`, or the default one.
    virtual Result<OpenedInput, InputError> open(const std::optional<std::string> &id) = 0;
};

} // namespace voltane::audio_io
