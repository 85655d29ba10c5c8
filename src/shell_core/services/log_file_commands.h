// The interface's clean-up of old session logs, "plugin:log-files|<operation>". The general
// file-system service may only read rotated logs; this service adds exactly the two operations
// the clean-up needs, and only on rotated logs directly in the log folder:
//   list               → the names of the rotated logs ("session_*.log", "session.log.*"), sorted
//   remove {name}      → deletes one rotated log; the live "session.log", any other file, a
//                        folder and any name with a folder part are refused
#pragma once

#include "commands/command_table.h"

#include <filesystem>

namespace voltane::shell {

void register_log_file_commands(commands::CommandTable &table,
                                const std::filesystem::path &log_dir);

} // namespace voltane::shell
