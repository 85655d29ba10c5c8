// The log service of the interface: "plugin:log|log" {level, message, location?} writes one line
// to the session log under the source "webview" (or "webview:<location>"). Levels: 1 trace,
// 2 debug, 3 info, 4 warn, 5 error; lines below info are dropped like the shell's own.
#pragma once

#include "commands/command_table.h"
#include "shell_core/session_log.h"

#include <memory>

namespace voltane::shell {

void register_log_commands(commands::CommandTable &table, std::shared_ptr<SessionLog> log);

} // namespace voltane::shell
