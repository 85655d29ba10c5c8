/*
 * Records posted events under a mutex and lets a test thread block until a matching one is there.
 * The callback from poster() appends and then notifies; wait_for() and named() read the same
 * vector, which is never trimmed, so an event that came before the wait still counts.
 */
#include "support/event_log.h"

namespace voltane::audio_io::testing {

PostEvent EventLog::poster() {
    // The callback captures this, so the log must outlive every holder of it.
    return [this](const std::string &event, nlohmann::ordered_json payload) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({event, std::move(payload)});
        }
        posted_.notify_all();
    };
}

std::optional<PostedEvent> EventLog::wait_for(const std::string &name,
                                              std::function<bool(const nlohmann::ordered_json &)> matches,
                                              std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<PostedEvent> found;
    // The predicate runs with the mutex held, so `matches` must not call back into this log.
    posted_.wait_for(lock, timeout, [&] {
        for (const auto &event : events_)
            if (event.name == name && matches(event.payload)) {
                found = event;
                return true;
            }
        return false;
    });
    return found;
}

std::vector<PostedEvent> EventLog::named(const std::string &name) {
    std::lock_guard lock(mutex_);
    std::vector<PostedEvent> found;
    for (const auto &event : events_)
        if (event.name == name)
            found.push_back(event);
    return found;
}

} // namespace voltane::audio_io::testing
