// The whole command table of the application, shared by the desktop shell and voltane-cli so
// both run exactly the same commands.
#pragma once

#include "commands/app_state.h"
#include "commands/command_table.h"

#include <filesystem>

namespace voltane::app {

struct AppConfig {
    // Root folder of the asset library.
    std::filesystem::path library_root;
};

// Registers every command of every area, and the state objects they share.
void register_app_commands(commands::CommandTable &table, commands::AppState &state, const AppConfig &config);

// The application's folders, following the XDG base directories.
std::filesystem::path data_dir();
std::filesystem::path config_dir();
std::filesystem::path log_dir();

inline constexpr const char *kAppId = "app.voltane.Voltane";
inline constexpr const char *kAppName = "Voltane";
inline constexpr const char *kAppVersion = "1.3.0";

} // namespace voltane::app
