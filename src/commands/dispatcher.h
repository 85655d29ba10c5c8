// Routes a request to its command: decodes the JSON arguments strictly, refuses unknown names,
// and runs the handler on the worker pool or on the dispatching thread as the table says.
#pragma once

#include "commands/app_state.h"
#include "commands/command_table.h"
#include "commands/worker_pool.h"

#include <functional>

namespace voltane::commands {

class Dispatcher {
  public:
    Dispatcher(const CommandTable &table, AppState &state, WorkerPool &pool);

    // Answers through `done` exactly once: on the calling thread for main-thread commands and
    // early refusals, on a worker thread otherwise (the transport moves it where it needs it).
    // When the request is not raw, its body holds the JSON argument text (empty means {}).
    void dispatch(Request request, std::function<void(Response)> done);

    // Dispatches and waits for the answer. Never call it from a thread that must stay free
    // while workers run (the window's thread).
    Response call(Request request);

  private:
    const CommandTable &table_;
    AppState &state_;
    WorkerPool &pool_;
};

// Runs a handler and turns any escaping exception into an error answer, so no exception ever
// crosses the command boundary.
Response run_guarded(const Command &command, const Request &request, AppState &state);

} // namespace voltane::commands
