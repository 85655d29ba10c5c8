// Runs PO-33 commands exactly as the interface does: through the dispatcher of a table that holds
// only them, with their own state.
#pragma once

#include "commands/dispatcher.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace po33cmdtest {

class CommandHarness {
  public:
    // Registers the commands as the program does with the library it links, or, when
    // `library_matches` is false, as it does with a library of another interface version.
    explicit CommandHarness(bool library_matches = true);

    // A call with a raw body and headers.
    voltane::commands::Response raw(const std::string &command, std::vector<std::uint8_t> body,
                                    const std::map<std::string, std::string> &headers = {});
    // A call with named JSON arguments.
    voltane::commands::Response json(const std::string &command, const nlohmann::json &args,
                                     const std::map<std::string, std::string> &headers = {});

    voltane::commands::AppState &state() { return state_; }

  private:
    voltane::commands::CommandTable table_;
    voltane::commands::AppState state_;
    voltane::commands::WorkerPool pool_{1};
    voltane::commands::Dispatcher dispatcher_{table_, state_, pool_};
};

// The Po33Error object of an answer ({} when the answer is not a structured error).
nlohmann::ordered_json error_of(const voltane::commands::Response &response);

} // namespace po33cmdtest
