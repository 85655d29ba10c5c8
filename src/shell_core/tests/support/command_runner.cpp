/*
 * Turns plain strings into requests, passes them through the dispatcher and unpacks the responses
 * for comparison. The two unpacking helpers return a marker text for an unexpected kind of
 * response instead of throwing, so a failed expectation can print what arrived.
 */
#include "support/command_runner.h"

namespace voltane::shell::testing {

using namespace commands;

Response CommandRunner::json(const std::string &name, const std::string &args) {
    Request request;
    request.name = name;
    request.body.assign(args.begin(), args.end());
    return dispatcher_.call(std::move(request));
}

Response CommandRunner::raw(const std::string &name, const std::string &body,
                            std::map<std::string, std::string> headers) {
    Request request;
    request.name = name;
    request.body.assign(body.begin(), body.end());
    // Marks the body as bytes to be taken as they are; `json` leaves the flag at its default.
    request.body_is_raw = true;
    for (auto &[key, value] : headers)
        request.set_header(key, value);
    return dispatcher_.call(std::move(request));
}

nlohmann::ordered_json json_of(const Response &response) {
    if (const auto *answer = std::get_if<JsonAnswer>(&response))
        return answer->value;
    // The error's message is kept in the marker text, so the test output shows the cause.
    if (const auto *error = std::get_if<TextError>(&response))
        return "<text error: " + error->message + ">";
    return "<not a JSON answer>";
}

std::string text_error_of(const Response &response) {
    const auto *error = std::get_if<TextError>(&response);
    return error ? error->message : "<not a text error>";
}

} // namespace voltane::shell::testing
