#include "shell/shell_commands.h"

#include "audio_io/system_audio_commands.h"
#include "po33/progress.h"
#include "shell/main_thread.h"
#include "shell/services/desktop_commands.h"
#include "shell/services/dialog_commands.h"
#include "shell/services/e2e_window_commands.h"
#include "shell/services/folder_picker.h"
#include "shell/services/http_commands.h"
#include "shell/services/window_commands.h"
#include "shell_core/e2e_commands.h"
#include "shell_core/services/downloads_commands.h"
#include "shell_core/services/fs_commands.h"
#include "shell_core/services/log_commands.h"
#include "shell_core/services/log_file_commands.h"
#include "shell_core/services/store_commands.h"
#include "shell_core/tray_menu.h"

namespace voltane::shell {

namespace {

// The user's Downloads folder as the desktop names it (the XDG user folders), or ~/Downloads
// where none is named.
std::filesystem::path downloads_dir() {
    if (const char *named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
        return named;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

} // namespace

void register_shell_commands(commands::CommandTable &table, commands::AppState &state,
                             ShellContext &shell) {
    // The platform services, in the order they come up.
    register_log_commands(table, shell.log);
    register_opener_commands(table);
    register_store_commands(table, shell.folders.config);
    register_process_commands(table, shell);
    register_dialog_commands(table, shell);
    register_folder_picker(state, shell); // Save a Copy's destination on the desktop
    register_info_commands(table, shell.folders); // app, os, path and the "kestrel-review" plug-in
    register_notification_commands(table, shell);
    register_fs_commands(table, shell.folders.data, shell.folders.log);
    // Beside the file scope, not inside it: exports go straight into Downloads, and the
    // clean-up of old session logs may delete rotated logs that the file scope only lets it read.
    register_downloads_commands(table, downloads_dir());
    register_log_file_commands(table, shell.folders.log);
    register_http_commands(table);
    register_deep_link_commands(table, deep_links_in(shell.arguments));
    // The "kestrel-insets" plug-in reports safe-area insets on phones; on the desktop it has
    // neither commands nor work, so there is nothing to register.
    register_event_commands(table, *shell.events);
    register_window_commands(table, shell);
    // Native capture and playback report from GStreamer's threads; the bus lives on this one.
    audio_io::register_system_audio_commands(
        table, state, [events = shell.events.get()](const std::string &event, nlohmann::ordered_json payload) {
            invoke_on_main([events, event, payload = std::move(payload)] { events->emit(event, payload); });
        });
    // PO-33 decodes tell their progress from the workers; the bus lives on this thread.
    if (auto *progress = state.find<po33::ProgressEvents>())
        progress->connect([events = shell.events.get()](const std::string &event, nlohmann::ordered_json payload) {
            invoke_on_main([events, event, payload = std::move(payload)] { events->emit(event, payload); });
        });

    register_tray_commands(table);
    if (e2e_commands_enabled()) {
        register_e2e_commands(table);
        register_e2e_window_commands(table, shell);
    }
}

} // namespace voltane::shell
