// The HTTP client of the interface, "plugin:http|fetch", limited to the origins of
// http_origin_allowed (every redirect is checked too):
//   fetch {url, method?: "GET", headers?: [[name, value], …], body?: Base64 text}
//   → a framed answer: header {status, statusText, url, headers: [[name, value], …]}, then the
//     response body.
#pragma once

#include "commands/command_table.h"

namespace voltane::shell {

void register_http_commands(commands::CommandTable &table);

} // namespace voltane::shell
