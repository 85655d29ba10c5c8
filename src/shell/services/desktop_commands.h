// Desktop services for the interface:
//   plugin:opener|open_url {url}    — http, https and mailto links, in the user's default handler
//   plugin:opener|open_path {path}  — a file or folder, in the user's default application
//   plugin:notification|is_permission_granted → true; request_permission → "granted";
//   plugin:notification|notify {title, body?} — a desktop notification
//   plugin:process|exit {code?}     — ends the process with `code` (default 0)
//   plugin:process|restart          — ends the process and starts it again with the same arguments
#pragma once

#include "commands/command_table.h"
#include "shell/shell_context.h"

namespace voltane::shell {

void register_opener_commands(commands::CommandTable &table);
void register_notification_commands(commands::CommandTable &table, ShellContext &shell);
void register_process_commands(commands::CommandTable &table, ShellContext &shell);

} // namespace voltane::shell
