// The settings-store service, "plugin:store|<operation>"; every call names its store file with
// `path` (a plain file name in the configuration folder):
//   get {path, key} → the value or null      set {path, key, value}      has {path, key} → boolean
//   delete {path, key} → whether it existed  clear {path}   reset {path} (there are no defaults,
//   so it empties the store like clear)      keys / values / entries ([key, value] pairs) / length
//   reload {path} (drops unsaved changes)    save {path} (writes the file)
#pragma once

#include "commands/command_table.h"

#include <filesystem>

namespace voltane::shell {

void register_store_commands(commands::CommandTable &table,
                             const std::filesystem::path &config_dir);

} // namespace voltane::shell
