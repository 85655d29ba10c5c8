// The native folder picker the library's Save a Copy asks for a destination: a GTK file chooser
// in folder mode, modal to the window "main". The library calls it on a worker thread; the
// dialog runs on the main thread while the worker waits for the choice.
#pragma once

#include "commands/app_state.h"
#include "shell/shell_context.h"

namespace voltane::shell {

// Gives the library plug-in registered in `state` this shell's folder picker.
void register_folder_picker(commands::AppState &state, ShellContext &shell);

} // namespace voltane::shell
