// What the shell's toolkit-bound parts share: the application, the window, the log, the event
// bus, and how the process should end. Lives in `run` for the whole process; used on the main
// thread only, except for `log` (thread-safe) and the immutable folders.
#pragma once

#include "shell_core/event_bus.h"
#include "shell_core/services/info_commands.h"
#include "shell_core/session_log.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace voltane::shell {

class MainWindow;

struct ShellContext {
    GtkApplication *app = nullptr;
    MainWindow *window = nullptr; // set in the set-up step
    std::shared_ptr<SessionLog> log;
    std::unique_ptr<EventBus> events;
    AppFolders folders;
    std::vector<std::string> arguments; // this launch's command line
    bool automation = false;            // started by a WebDriver session

    // How the process ends once the event loop stops.
    int exit_status = 0;
    bool restart = false;

    // Ends the event loop; `run` then returns `status`.
    void quit(int status);
};

} // namespace voltane::shell
