/*
 * Keeps a set of listener ids for each event name and passes an event on only while its name has a
 * set. The three commands let pages subscribe, unsubscribe and emit. There is no lock, so the
 * commands are registered for the main thread, and other threads must hand their events over to
 * it.
 */
#include "shell_core/event_bus.h"

namespace voltane::shell {

using namespace commands;

EventBus::EventBus(Delivery deliver) : deliver_(std::move(deliver)) {}

std::uint32_t EventBus::listen(const std::string &event) {
    // One counter serves all event names, starting at 1, so two events do not share an id unless
    // the 32-bit counter wraps.
    const std::uint32_t id = next_id_++;
    listeners_[event].insert(id);
    return id;
}

// An unknown name or id is ignored, so unsubscribing twice does no harm. The id is looked up only
// under the given name.
void EventBus::unlisten(const std::string &event, std::uint32_t id) {
    auto found = listeners_.find(event);
    if (found == listeners_.end())
        return;
    found->second.erase(id);
    // emit tests only whether the name is present, so an empty set must go. With ids 1 and 2,
    // removing 1 leaves the event deliverable; removing 2 drops the name.
    if (found->second.empty())
        listeners_.erase(found);
}

// Calls the delivery once, however many ids are listening.
bool EventBus::emit(const std::string &event, const nlohmann::ordered_json &payload) {
    if (!listeners_.contains(event))
        return false;
    deliver_(event, payload);
    return true;
}

void register_event_commands(CommandTable &table, EventBus &bus) {
    table.add("plugin:event|listen", Runs::on_main_thread,
              [&bus](const Request &request, AppState &) -> Response {
                  auto event = decode_field<std::string>(request.args, "event");
                  if (!event)
                      return TextError{event.error()};
                  return JsonAnswer{bus.listen(*event)};
              });
    table.add("plugin:event|unlisten", Runs::on_main_thread,
              [&bus](const Request &request, AppState &) -> Response {
                  auto event = decode_field<std::string>(request.args, "event");
                  if (!event)
                      return TextError{event.error()};
                  auto id = decode_field<std::uint32_t>(request.args, "eventId");
                  if (!id)
                      return TextError{id.error()};
                  bus.unlisten(*event, *id);
                  return JsonAnswer{nullptr};
              });
    table.add("plugin:event|emit", Runs::on_main_thread,
              [&bus](const Request &request, AppState &) -> Response {
                  auto event = decode_field<std::string>(request.args, "event");
                  if (!event)
                      return TextError{event.error()};
                  auto payload = request.args.find("payload");
                  // A missing payload is sent as null. The command answers null too, whether or
                  // not anyone was listening.
                  bus.emit(*event, payload == request.args.end()
                                       ? nlohmann::ordered_json(nullptr)
                                       : nlohmann::ordered_json(*payload));
                  return JsonAnswer{nullptr};
              });
}

} // namespace voltane::shell
