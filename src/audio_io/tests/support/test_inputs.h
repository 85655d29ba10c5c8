// Inputs made of GStreamer's test elements, so capture runs without a sound server: each input
// is a pipeline description (e.g. a live audiotestsrc) with the rate it claims to run at.
#pragma once

#include "audio_io/input_backend.h"

#include <map>

namespace voltane::audio_io::testing {

struct TestInput {
    std::string description;
    int sample_rate = 48000;
};

class TestInputs : public InputBackend {
  public:
    // `inputs` by id; the first is the default.
    explicit TestInputs(std::vector<std::pair<std::string, TestInput>> inputs);

    std::vector<InputInfo> list() override;
    Result<OpenedInput, InputError> open(const std::optional<std::string> &id) override;

  private:
    std::vector<std::pair<std::string, TestInput>> inputs_;
};

// Initialises GStreamer for a test.
void init_gstreamer();

} // namespace voltane::audio_io::testing
