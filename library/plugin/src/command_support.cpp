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

} // namespace kestrel::plugin
