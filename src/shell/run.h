// The program's start: sets up the environment, the log, the commands, the single-instance
// application, the tray and the window, and runs the event loop until the program ends.
#pragma once

namespace voltane::shell {

// Returns the process's exit status. `--automation` lets a WebDriver session drive the window.
int run(int argc, char **argv);

} // namespace voltane::shell
