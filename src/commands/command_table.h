// The table of commands: name → handler and where it runs. Each area registers its own commands
// (PO-32, synth, PO-33, library plug-in, shell) through a registration function; the dispatcher
// never needs to know them.
#pragma once

#include "commands/app_state.h"
#include "commands/json_decode.h"
#include "commands/request.h"
#include "commands/response.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace voltane::commands {

enum class Runs {
    on_worker,      // blocking work: runs on the worker pool
    on_main_thread, // touches the window toolkit: runs on the thread that dispatches
};

using Handler = std::function<Response(const Request &, AppState &)>;

struct Command {
    Runs runs = Runs::on_worker;
    Handler handler;
};

class CommandTable {
  public:
    // Adds a command. A name is registered once: a second registration under the same name is
    // a wiring mistake that would silently replace the first, so it throws std::logic_error
    // naming the command and leaves the table as it was.
    void add(std::string name, Runs runs, Handler handler);
    const Command *find(std::string_view name) const;
    std::vector<std::string> names() const;

  private:
    std::map<std::string, Command, std::less<>> commands_;
};

// Builds a handler that first decodes its arguments with `decode` (refusing the call with the
// decoder's message before the body runs) and then calls `body` with them.
template <class Args, class Decode, class Body> Handler with_args(Decode decode, Body body) {
    return [decode, body](const Request &request, AppState &state) -> Response {
        Result<Args> args = decode(request);
        if (!args) return TextError{args.error()};
        return body(*args, request, state);
    };
}

} // namespace voltane::commands
