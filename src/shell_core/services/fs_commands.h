// The file-system service of the interface, "plugin:fs|<operation>", confined to FsScope.
// Paths are absolute, or relative to `baseDir` ("appData" or "appLog") when that is given.
//   read_file {path}                     → the bytes
//   read_text_file {path}                → the text (UTF-8)
//   read_text_file_lines {path}          → array of lines (without line ends)
//   read_dir {path}                      → [{name, isDirectory, isFile, isSymlink}]
//   write_file   raw body, headers "path" (percent-encoded) and optional "append": "true"
//   write_text_file {path, contents, append?}
//   create {path}                        → an empty file (an existing one is emptied)
//   truncate {path, len?}
//   copy_file {fromPath, toPath}   rename {oldPath, newPath}
//   remove {path, recursive?}      mkdir {path, recursive?}      exists {path} → boolean
#pragma once

#include "commands/command_table.h"

#include <filesystem>

namespace voltane::shell {

void register_fs_commands(commands::CommandTable &table, const std::filesystem::path &data_dir,
                          const std::filesystem::path &log_dir);

} // namespace voltane::shell
