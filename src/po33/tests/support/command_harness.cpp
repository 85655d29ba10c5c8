/*
 * Sends test requests through the dispatcher: both call forms build a Request from a name and
 * headers, one with the caller's bytes marked as raw, the other with the dumped text of a JSON
 * value.
 */
#include "support/command_harness.h"

#include "po33/commands.h"

namespace po33cmdtest {

using namespace voltane::commands;

CommandHarness::CommandHarness(bool library_matches) {
    // The dispatcher member is built from table_ before this body runs, so the commands enter the
    // table afterwards.
    voltane::po33::register_commands(table_, state_, voltane::po33::LinkedLibrary{library_matches});
}

Response CommandHarness::raw(const std::string &command, std::vector<std::uint8_t> body,
                             const std::map<std::string, std::string> &headers) {
    Request request;
    request.name = command;
    request.body = std::move(body);
    request.body_is_raw = true;
    for (const auto &[name, value] : headers) request.set_header(name, value);
    return dispatcher_.call(std::move(request));
}

Response CommandHarness::json(const std::string &command, const nlohmann::json &args,
                              const std::map<std::string, std::string> &headers) {
    Request request;
    request.name = command;
    const std::string text = args.dump();
    request.body.assign(text.begin(), text.end());
    for (const auto &[name, value] : headers) request.set_header(name, value);
    return dispatcher_.call(std::move(request));
}

nlohmann::ordered_json error_of(const Response &response) {
    // get_if gives null for the other kinds of answer, so a success yields an empty object here
    // instead of throwing.
    if (const auto *error = std::get_if<JsonError>(&response)) return error->value;
    return nlohmann::ordered_json::object();
}

} // namespace po33cmdtest
