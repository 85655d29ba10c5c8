// Runs commands of a table the way the IPC scheme does: JSON argument text or a raw body.
#pragma once

#include "commands/dispatcher.h"

#include <string>

namespace voltane::shell::testing {

class CommandRunner {
  public:
    CommandRunner() : dispatcher_(table, state, pool_) {}

    commands::Response json(const std::string &name, const std::string &args);
    commands::Response raw(const std::string &name, const std::string &body,
                           std::map<std::string, std::string> headers);

    commands::CommandTable table;
    commands::AppState state;

  private:
    commands::WorkerPool pool_{1};
    commands::Dispatcher dispatcher_;
};

// The JSON value of an answer, or a description of what came instead.
nlohmann::ordered_json json_of(const commands::Response &response);
// The message of a plain-text error, or "<not a text error>".
std::string text_error_of(const commands::Response &response);

} // namespace voltane::shell::testing
