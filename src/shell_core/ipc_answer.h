// How command answers travel over the web view's "ipc" scheme, and who may call. Kept apart
// from the toolkit so the wire rules can be tested on their own.
#pragma once

#include "commands/response.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::shell {

struct IpcAnswer {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
};

// 200 application/json for a JSON value; 200 application/octet-stream for bytes and framed
// answers; 400 text/plain for a plain-text error; 400 application/json for a structured error.
IpcAnswer to_ipc_answer(const commands::Response &response);

// Only the main view's page, loaded from the page origin, may call commands. Returns the
// refusal (403 text/plain naming the command) for any other caller.
std::optional<IpcAnswer> refuse_caller(std::string_view command, std::string_view origin,
                                       bool from_main_view, std::string_view main_view_uri);

} // namespace voltane::shell
