// The small platform services that need no window:
//   plugin:app|name, version, identifier, bundle_type
//   plugin:os|arch, family, platform, locale, hostname, exe_extension
//   plugin:path|join {paths}, normalize {path}, resolve {paths}, basename {path, ext?},
//               dirname {path}, extname {path}, resolve_directory {directory, path?}
//               (directory: "appData", "appConfig" or "appLog")
//   plugin:deep-link|get_current → the "po-voltane://" links the program was started with, or null
//   plugin:kestrel-review|request_review → {requested: false} (there is no store review on the
//   desktop)
#pragma once

#include "commands/command_table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace voltane::shell {

struct AppFolders {
    std::filesystem::path data;
    std::filesystem::path config;
    std::filesystem::path log;
};

void register_info_commands(commands::CommandTable &table, const AppFolders &folders);

// The arguments of `argv` that are links of the program's own scheme ("po-voltane://…").
std::vector<std::string> deep_links_in(const std::vector<std::string> &arguments);

void register_deep_link_commands(commands::CommandTable &table,
                                 std::vector<std::string> start_links);

} // namespace voltane::shell
