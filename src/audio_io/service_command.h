// Registers one op of an audio service that may be missing on this machine: while `service` is
// null the op answers `unsupported`, the text that sends the pages back to the web view's audio.
#pragma once

#include "commands/command_table.h"

#include <functional>
#include <memory>
#include <string>

namespace voltane::audio_io {

template <class Service>
void add_service_command(commands::CommandTable &table, const std::string &name, std::shared_ptr<Service> service,
                         const std::string &unsupported,
                         std::function<commands::Response(Service &, const commands::Request &)> body) {
    table.add(name, commands::Runs::on_worker,
              [service, unsupported, body](const commands::Request &request, commands::AppState &) -> commands::Response {
                  if (!service)
                      return commands::TextError{unsupported};
                  return body(*service, request);
              });
}

} // namespace voltane::audio_io
