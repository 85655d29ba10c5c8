// Moving work between the worker pool and the window toolkit's thread.
#pragma once

#include "commands/response.h"

#include <functional>

namespace voltane::shell {

// Runs `job` on the main thread: at once when called there, otherwise from the main loop.
void invoke_on_main(std::function<void()> job);

// For worker commands that need the toolkit for a while (a file dialog): runs `start` on the
// main thread and blocks the calling worker until `start`'s `finish` has been called, exactly
// once, on the main thread. Never call it from the main thread.
commands::Response
await_main_thread(std::function<void(std::function<void(commands::Response)> finish)> start);

} // namespace voltane::shell
