/*
 * Gives the end-to-end tests predictable answers made from the request alone, in JSON, raw-byte,
 * plain-error and structured-error form. Each handler runs on a worker and ignores the application
 * state. Registration does not check the environment itself; the caller asks e2e_commands_enabled
 * first.
 */
#include "shell_core/e2e_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace voltane::shell {

using namespace commands;

bool e2e_commands_enabled() {
    const char *value = std::getenv("VOLTANE_E2E_COMMANDS");
    // Only the exact text "1" switches the commands on; "true" or "10" does not.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void register_e2e_commands(CommandTable &table) {
    table.add("e2e_echo", Runs::on_worker, [](const Request &request, AppState &) -> Response {
        return JsonAnswer{nlohmann::ordered_json(request.args)};
    });
    table.add("e2e_bytes", Runs::on_worker, [](const Request &request, AppState &) -> Response {
        // Built from the reverse iterators, so a body of 1, 2, 3 comes back as 3, 2, 1.
        std::vector<std::uint8_t> bytes(request.body.rbegin(), request.body.rend());
        return BytesAnswer{std::move(bytes)};
    });
    table.add("e2e_text_error", Runs::on_worker,
              [](const Request &request, AppState &) -> Response {
                  auto message = decode_field<std::string>(request.args, "message");
                  // A refused argument is also answered as a plain-text error, but with the
                  // decoder's text instead of the caller's.
                  if (!message)
                      return TextError{message.error()};
                  return TextError{*message};
              });
    table.add("e2e_json_error", Runs::on_worker,
              [](const Request &request, AppState &) -> Response {
                  auto code = decode_field<std::string>(request.args, "code");
                  if (!code)
                      return TextError{code.error()};
                  auto message = decode_field<std::string>(request.args, "message");
                  if (!message)
                      return TextError{message.error()};
                  return JsonError{{{"code", *code}, {"message", *message}}};
              });
    table.add("e2e_pattern", Runs::on_worker, [](const Request &request, AppState &) -> Response {
        // Decoded as an 8-bit number, so the answer can only hold 0 to 255.
        auto number = decode_field<std::uint8_t>(request.args, "patternNumber");
        if (!number)
            return TextError{number.error()};
        return JsonAnswer{{{"patternNumber", *number}}};
    });
}

} // namespace voltane::shell
