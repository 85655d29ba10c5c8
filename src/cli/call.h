// `voltane-cli call` and `voltane-cli call-seq`: run commands exactly as the UI does.
#pragma once

#include "commands/dispatcher.h"

#include <map>
#include <optional>
#include <string>

namespace voltane::cli {

struct CallPlan {
    std::string command;
    std::optional<std::string> args_text; // JSON text of the named arguments
    std::optional<std::string> body_file; // raw body
    std::map<std::string, std::string> headers;
    std::optional<std::string> out; // where raw bytes go (stdout when absent)
};

// Runs one call; prints the answer per the CLI contract. Returns the exit code (0 or 1).
int run_call(commands::Dispatcher &dispatcher, const CallPlan &call);

// Runs a JSON array of calls in this one process, printing one JSON line per call.
// Returns 0, or 2 when the sequence file itself is unusable.
int run_call_seq(commands::Dispatcher &dispatcher, const std::string &sequence_file);

// Builds the request of a call; fails when a file cannot be read.
Result<commands::Request> build_request(const CallPlan &call);

// Replaces every string of the form "$N" or "$N.a.b" inside `value` by the value at that path of
// answer N. `answers[N]` is null when call N failed or gave no JSON.
Result<nlohmann::ordered_json> resolve_references(const nlohmann::ordered_json &value,
                                          const std::vector<std::optional<nlohmann::ordered_json>> &answers);

} // namespace voltane::cli
