/*
** What every library command shares: its name under the plug-in, the worker-pool registration,
** argument decoding before anything else runs, and the JSON forms of its answers.
*/
#pragma once

#include "arguments.hpp"
#include "kestrel/json_form.hpp"
#include "kestrel/plugin/library_state.hpp"
#include "kestrel/recycle.hpp"

#include "commands/command_table.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::plugin {

using voltane::commands::CommandTable;
using voltane::commands::JsonAnswer;
using voltane::commands::Request;
using voltane::commands::Response;
using voltane::commands::TextError;

/* The plug-in's commands are called "plugin:kestrel-library|{command}". */
inline constexpr std::string_view command_prefix = "plugin:kestrel-library|";

/* A handler given the plug-in's state. */
using Handler = std::function<Response(const Request &, LibraryState &)>;

/* Registers `command` under the plug-in's prefix, to run on the worker pool. */
void add_command(CommandTable &table, std::string_view command, Handler handler);

/* Arguments of a command that takes none. */
struct NoArgs {};
inline args::Decoded<NoArgs> no_args(const args::json &) {
    return NoArgs{};
}

/*
** The usual command: `decode` reads the arguments (a failure answers its plain-text message
** before anything else happens), then `body(arguments, library)` runs through
** `LibraryState::execute` with `kind` of access.
*/
template <class Args, class Body>
void add_library_command(CommandTable &table, std::string_view command, AccessKind kind,
                         args::Decoded<Args> (*decode)(const args::json &), Body body) {
    add_command(table, command,
                [name = std::string(command), kind, decode, body](const Request &request,
                                                                  LibraryState &state) -> Response {
                    args::Decoded<Args> decoded = decode(request.args);
                    if (!decoded)
                        return TextError{decoded.error()};
                    return state.execute(Access{name, kind},
                                         [&](Library &library) { return body(*decoded, library); });
                });
}

/*
** A command whose body needs more of the plug-in's state than the library (undo tickets, the
** scope, Save a Copy): `decode` reads the arguments, then `run(arguments, state)` runs and calls
** `LibraryState::execute` itself.
*/
template <class Args>
void add_state_command(CommandTable &table, std::string_view command,
                       args::Decoded<Args> (*decode)(const args::json &),
                       Response (*run)(const Args &, LibraryState &)) {
    add_command(table, command, [decode, run](const Request &request, LibraryState &state) {
        args::Decoded<Args> decoded = decode(request.args);
        if (!decoded)
            return Response(TextError{decoded.error()});
        return run(*decoded, state);
    });
}

template <class T> Json list_json(const std::vector<T> &items) {
    Json out = Json::array();
    for (const auto &item : items)
        out.push_back(to_json(item));
    return out;
}

/* The value as a JSON answer, or the library error object. */
template <class T> Response answer(const Result<T> &result) {
    if (!result)
        return error_answer(result.error());
    if constexpr (std::is_same_v<T, Json>)
        return JsonAnswer{*result};
    else
        return JsonAnswer{to_json(*result)};
}
template <class T> Response answer(const Result<std::vector<T>> &result) {
    if (!result)
        return error_answer(result.error());
    return JsonAnswer{list_json(*result)};
}
/* An operation that returns nothing answers JSON null. */
Response answer(const Status &status);

/* The member inputs with their file and move sources checked against the allowed folders. */
Result<std::vector<MemberInput>> in_scope(LibraryState &state, std::vector<MemberInput> members);

/*
** Runs `operation`, which puts an entry into the bin, and answers the entry with one more key,
** "undoToken": the ticket that lets the user undo for a short while. The ticket is issued after
** the library mutex is released; the two locks are never held together.
*/
Response entry_with_undo_token(LibraryState &state, const Access &access,
                               const std::function<Result<RecycleEntry>(Library &)> &operation);

/*
** Runs `operation`, which takes an entry out of the bin, with the undo ticket `token` names for
** `entry_id`, if any. The access hook hears `Undo` when a valid ticket was taken and `Restore`
** otherwise. A ticket valid when taken whose window has passed by the time the library mutex is
** held answers `library-locked` "the undo window has passed"; when anything else fails after the
** ticket was taken, the ticket is given back so the user can try again within the window.
*/
template <class T>
Response with_undo_ticket(LibraryState &state, std::string_view command,
                          const std::optional<std::string> &token, const std::string &entry_id,
                          const std::function<Result<T>(Library &)> &operation);

template <class T>
Response with_undo_ticket(LibraryState &state, std::string_view command,
                          const std::optional<std::string> &token, const std::string &entry_id,
                          const std::function<Result<T>(Library &)> &operation) {
    std::optional<UndoTicket> ticket;
    if (token)
        ticket = state.tickets().take(*token, entry_id);
    auto give_back = [&] {
        if (ticket)
            state.tickets().give_back(*token, *ticket);
    };
    Access access{command, ticket ? AccessKind::Undo : AccessKind::Restore};
    if (auto admitted = state.admit(access); !admitted) {
        give_back();
        return error_answer(admitted.error());
    }
    bool window_passed = false;
    std::optional<Result<T>> result;
    auto ran = state.locked([&](Library &library) {
        /* The first check was at the take; waiting for the mutex may have used up the rest. */
        window_passed = ticket && state.tickets().expired(*ticket);
        if (!window_passed)
            result = operation(library);
    });
    if (!ran) {
        give_back();
        return error_answer(ran.error());
    }
    if (window_passed)
        return error_answer(undo_window_passed());
    if (!*result)
        give_back();
    return answer(*result);
}

} // namespace kestrel::plugin
