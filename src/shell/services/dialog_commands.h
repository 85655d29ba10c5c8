// Native dialogs for the interface, "plugin:dialog|<operation>":
//   open {title?, defaultPath?, directory?, multiple?, filters?: [{name, extensions}]}
//        → null when cancelled, a path, or an array of paths when `multiple`
//   save {title?, defaultPath?, filters?} → null or a path
//   message {message, title?, kind?: "info" | "warning" | "error"} → null once dismissed
// The dialogs are modal to the window "main"; the calling worker waits for the answer while the
// window keeps running.
#pragma once

#include "commands/command_table.h"
#include "shell/shell_context.h"

namespace voltane::shell {

void register_dialog_commands(commands::CommandTable &table, ShellContext &shell);

} // namespace voltane::shell
