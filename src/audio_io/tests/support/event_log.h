// Collects the events the audio services post from GStreamer's threads, so a test can wait for
// one to arrive.
#pragma once

#include "audio_io/post_event.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace voltane::audio_io::testing {

struct PostedEvent {
    std::string name;
    nlohmann::ordered_json payload;
};

class EventLog {
  public:
    PostEvent poster();
    // The first event named `name` whose payload `matches`, waiting up to `timeout` for it.
    std::optional<PostedEvent> wait_for(const std::string &name,
                                        std::function<bool(const nlohmann::ordered_json &)> matches,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<PostedEvent> named(const std::string &name);

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<PostedEvent> events_;
};

} // namespace voltane::audio_io::testing
