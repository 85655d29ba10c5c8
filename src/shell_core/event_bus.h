// Events from the shell to the pages. A page subscribes with "plugin:event|listen" {event} (the
// answer is a listener id), drops a subscription with "plugin:event|unlisten" {event, eventId},
// and may broadcast with "plugin:event|emit" {event, payload?}. An event is delivered to every
// web view, as window.__voltane.emit(name, payload), only while some page listens to it.
// Used on the main thread only.
#pragma once

#include "commands/command_table.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace voltane::shell {

class EventBus {
  public:
    using Delivery =
        std::function<void(const std::string &event, const nlohmann::ordered_json &payload)>;

    // `deliver` carries an event to every web view.
    explicit EventBus(Delivery deliver);

    std::uint32_t listen(const std::string &event);
    void unlisten(const std::string &event, std::uint32_t id);
    // Delivers the event when anyone listens to it; returns whether it was delivered.
    bool emit(const std::string &event, const nlohmann::ordered_json &payload);

  private:
    Delivery deliver_;
    std::uint32_t next_id_ = 1;
    std::map<std::string, std::set<std::uint32_t>> listeners_;
};

void register_event_commands(commands::CommandTable &table, EventBus &bus);

} // namespace voltane::shell
