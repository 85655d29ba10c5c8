// The end-to-end tests' view of the real window, registered only with the other test commands
// (VOLTANE_E2E_COMMANDS=1): "e2e_window_png" answers the window's pixels, as the X server has
// them, as PNG bytes (WebDriver's own screenshot waits for a web-process snapshot that never
// arrives under a virtual display without a GPU); "e2e_window_hide" hides the window as the
// tray's menu does, where a test has no tray to click.
#pragma once

#include "commands/command_table.h"
#include "shell/shell_context.h"

namespace voltane::shell {

void register_e2e_window_commands(commands::CommandTable &table, ShellContext &shell);

} // namespace voltane::shell
