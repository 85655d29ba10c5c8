/*
 * Takes a request from name lookup through argument decoding to its handler, and passes the answer
 * to a callback. dispatch chooses the thread, run_guarded turns standard exceptions into error
 * text, and call wraps the callback in a future for callers that want to wait.
 */
#include "commands/dispatcher.h"

#include "commands/strict_json.h"

#include <future>
#include <new>
#include <string>

namespace voltane::commands {

Dispatcher::Dispatcher(const CommandTable &table, AppState &state, WorkerPool &pool)
    : table_(table), state_(state), pool_(pool) {}

Response run_guarded(const Command &command, const Request &request, AppState &state) {
    try {
        return command.handler(request, state);
    } catch (const std::bad_alloc &) {
        return TextError{"out of memory while running " + request.name};
    } catch (const std::exception &error) {
        return TextError{request.name + " failed: " + error.what()};
    }
}

namespace {
// Fills request.args from the JSON body text; the body is then no longer needed.
Status<> take_json_arguments(Request &request) {
    // Raw bodies stay untouched for the handler, and an empty one leaves request.args as it was.
    if (request.body_is_raw || request.body.empty()) return Unit{};
    std::string_view text(reinterpret_cast<const char *>(request.body.data()), request.body.size());
    auto parsed = parse_json_strict(text);
    if (!parsed) return fail(parsed.error());
    if (!parsed->is_object())
        return fail(invalid_type(*parsed, "a map of named arguments", "arguments"));
    request.args = std::move(*parsed);
    request.body.clear();
    return Unit{};
}
} // namespace

void Dispatcher::dispatch(Request request, std::function<void(Response)> done) {
    const Command *command = table_.find(request.name);
    // The name is checked before the body is parsed, so an unknown command is reported as such
    // even with malformed arguments.
    if (command == nullptr) {
        done(TextError{"unknown command `" + request.name + "`"});
        return;
    }
    if (auto arguments = take_json_arguments(request); !arguments) {
        done(TextError{arguments.error()});
        return;
    }
    if (command->runs == Runs::on_main_thread) {
        done(run_guarded(*command, request, state_));
        return;
    }
    // The job owns the request and callback, as dispatch may return before it runs. It only
    // borrows this dispatcher and the table entry, so both must outlive queued jobs.
    pool_.submit([this, command, request = std::move(request), done = std::move(done)] {
        done(run_guarded(*command, request, state_));
    });
}

Response Dispatcher::call(Request request) {
    std::promise<Response> answer;
    auto future = answer.get_future();
    // Capturing the promise by reference works because call stays blocked until the answer is set.
    dispatch(std::move(request), [&answer](Response response) { answer.set_value(std::move(response)); });
    return future.get();
}

} // namespace voltane::commands
