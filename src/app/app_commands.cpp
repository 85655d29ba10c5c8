/*
 * Finds the application's per-user folders from the environment and fills one command table with
 * the commands of each area. The signal library's version is compared before anything is
 * registered, because the result decides how the po33 commands are set up.
 */
#include "app/app_commands.h"

#include "kestrel/plugin/commands.hpp"

#include "po32/commands.h"
#include "po33/commands.h"
#include "shell_core/file_intake.h"

#include "po/po_core.h"

#include <cstdlib>

namespace voltane::app {

namespace {
// A relative or empty variable counts as unset, so only an absolute path is taken:
// XDG_DATA_HOME=/data gives /data/app.voltane.Voltane. Without HOME the fallback lies below the
// working directory.
std::filesystem::path xdg_dir(const char *variable, const char *fallback_below_home) {
    if (const char *value = std::getenv(variable); value != nullptr && value[0] == '/')
        return std::filesystem::path(value) / kAppId;
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / fallback_below_home / kAppId;
}
} // namespace

std::filesystem::path data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path log_dir() { return xdg_dir("XDG_STATE_HOME", ".local/state") / "logs"; }

CodecVersion register_app_commands(commands::CommandTable &table, commands::AppState &state,
                                   const AppConfig &config) {
    // The macro was fixed when this was compiled; the call answers from the library linked in.
    const CodecVersion codec{PO_ABI_VERSION, po_abi_version()};
    po32::register_commands(table);
    po33::register_commands(table, state, po33::LinkedLibrary{codec.matches()});
    shell::register_file_intake_commands(table);
    kestrel::plugin::register_library_commands(
        table, state, kestrel::plugin::LibraryConfig{config.library_root, kAppId, kAppVersion});
    return codec;
}

} // namespace voltane::app
