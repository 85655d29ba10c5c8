// The shell's own commands: the platform services of the interface, the tray's language command
// and the "kestrel-review" plug-in (plus the end-to-end test commands when VOLTANE_E2E_COMMANDS=1).
// The audio file intake commands are not among them: the CLI has them too, so they are
// registered with every area's commands (app/app_commands.h).
#pragma once

#include "commands/app_state.h"
#include "commands/command_table.h"
#include "shell/shell_context.h"

namespace voltane::shell {

void register_shell_commands(commands::CommandTable &table, commands::AppState &state,
                             ShellContext &shell);

} // namespace voltane::shell
