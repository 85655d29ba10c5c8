// Saving exports into the user's Downloads folder, "plugin:downloads|<operation>":
//   write_file  raw body (the bytes); headers "name" (the file name, percent-encoded) and at
//               most one of "replace": "true" (an existing file of that name is replaced) and
//               "append": "true" (the bytes are added to an existing file, for saves written
//               piece by piece); without either, a file of that name must not exist yet
//               → the file's full path
//   remove      {name} → nothing (used when a save written piece by piece is abandoned)
// Names are plain file names (see check_download_name); nothing outside the folder is reached.
#pragma once

#include "commands/command_table.h"

#include <filesystem>

namespace voltane::shell {

void register_downloads_commands(commands::CommandTable &table,
                                 const std::filesystem::path &downloads_dir);

} // namespace voltane::shell
