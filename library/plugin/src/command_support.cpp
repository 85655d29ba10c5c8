/*
 * Turns a library handler into a worker-pool command and holds what handlers share for empty
 * results, member scope checks and undo tokens. The plug-in's state is looked up when a request
 * runs, not when the command is registered, so a request made without it gets a plain-text error.
 */
#include "command_support.hpp"

namespace kestrel::plugin {

void add_command(CommandTable &table, std::string_view command, Handler handler) {
    table.add(std::string(command_prefix) + std::string(command),
              voltane::commands::Runs::on_worker,
              [handler = std::move(handler)](const Request &request,
                                             voltane::commands::AppState &app) -> Response {
                  LibraryState *state = app.find<LibraryState>();
                  if (state == nullptr)
                      return TextError{"the library plug-in is not set up"};
                  return handler(request, *state);
              });
}

Response answer(const Status &status) {
    if (!status)
        return error_answer(status.error());
    return JsonAnswer{nullptr};
}

Result<std::vector<MemberInput>> in_scope(LibraryState &state, std::vector<MemberInput> members) {
    return scope_members(std::move(members), state.scope().folders());
}

Response entry_with_undo_token(LibraryState &state, const Access &access,
                               const std::function<Result<RecycleEntry>(Library &)> &operation) {
    std::optional<std::string> entry_id;
    Response binned = state.execute(access, [&](Library &library) {
        auto entry = operation(library);
        if (entry)
            entry_id = entry->id;
        return answer(entry);
    });
    // `entry_id` stays empty when admission, the open or the operation fails, so those errors go
    // back without a token and no ticket is issued for them.
    if (entry_id)
        std::get<JsonAnswer>(binned).value["undoToken"] = state.tickets().issue(*entry_id);
    return binned;
}

} // namespace kestrel::plugin
