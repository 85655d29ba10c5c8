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

// The interface version of the signal library: the one the program was built for and the one
// it actually linked. They differ only when a library of another version was picked up.
struct CodecVersion {
    int built_for = 0;
    int linked = 0;
    bool matches() const { return built_for == linked; }
};

// Registers every command of every area, and the state objects they share. The signal library
// is asked its version here, once for the whole program; on a mismatch the commands that would
// call it refuse to. The versions are returned for the caller to report.
CodecVersion register_app_commands(commands::CommandTable &table, commands::AppState &state,
                                   const AppConfig &config);

// The application's folders, following the XDG base directories.
std::filesystem::path data_dir();
std::filesystem::path config_dir();
std::filesystem::path log_dir();

inline constexpr const char *kAppId = "app.voltane.Voltane";
inline constexpr const char *kAppName = "Voltane";
inline constexpr const char *kAppVersion = "1.3.0";

} // namespace voltane::app
