/*
 * Checks each argument of a log request before handing one line to the shared session log, so a
 * malformed request writes nothing. The handler holds a shared pointer and thereby keeps the log
 * alive as long as it is registered.
 */
#include "shell_core/services/log_commands.h"

namespace voltane::shell {

using namespace commands;

void register_log_commands(CommandTable &table, std::shared_ptr<SessionLog> log) {
    table.add(
        "plugin:log|log", Runs::on_worker, [log](const Request &request, AppState &) -> Response {
            auto level = decode_field<std::uint8_t>(request.args, "level");
            if (!level)
                return TextError{level.error()};
            // The range must be checked before the cast below, which would turn any number into a
            // LogLevel.
            if (*level < 1 || *level > 5)
                return TextError{invalid_value(request.args["level"],
                                               "a level from 1 (trace) to 5 (error)", "level")};
            auto message = decode_field<std::string>(request.args, "message");
            if (!message)
                return TextError{message.error()};
            auto location = decode_optional_field<std::string>(request.args, "location");
            if (!location)
                return TextError{location.error()};
            const std::string source = location->has_value() ? "webview:" + **location : "webview";
            // Levels below info are dropped inside the log, yet the request still succeeds with
            // null.
            log->write(static_cast<LogLevel>(*level), source, *message);
            return JsonAnswer{nullptr};
        });
}

} // namespace voltane::shell
