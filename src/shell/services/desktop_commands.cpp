/*
 * Registers the page's commands for opening links and files, showing notifications, and ending or
 * restarting the program. Each handler runs on the main thread, decodes its named arguments and
 * returns a TextError at the first one that does not decode. Success is answered with JSON, null
 * where there is nothing to report. The notification and process handlers keep a reference to the
 * shell context, which must outlive the command table.
 */
#include "shell/services/desktop_commands.h"

#include "shell/gobject_ptr.h"

namespace voltane::shell {

using namespace commands;

namespace {

Response launch(const std::string &uri) {
    GError *error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return JsonAnswer{nullptr};
    // GLib sets error whenever the launch returns false, so it can be read here. The message is
    // copied into the string before the error is freed.
    std::string message = "Failed to open '" + uri + "': " + error->message;
    g_error_free(error);
    return TextError{message};
}

} // namespace

void register_opener_commands(CommandTable &table) {
    table.add("plugin:opener|open_url", Runs::on_main_thread,
              [](const Request &request, AppState &) -> Response {
                  auto url = decode_field<std::string>(request.args, "url");
                  if (!url)
                      return TextError{url.error()};
                  for (const char *scheme : {"https://", "http://", "mailto:"})
                      if (url->rfind(scheme, 0) == 0)
                          return launch(*url);
                  return TextError{"only http, https and mailto links can be opened, not '" + *url +
                                   "'"};
              });
    table.add("plugin:opener|open_path", Runs::on_main_thread,
              [](const Request &request, AppState &) -> Response {
                  auto path = decode_field<std::string>(request.args, "path");
                  if (!path)
                      return TextError{path.error()};
                  GObjectPtr<GFile> file(g_file_new_for_path(path->c_str()));
                  // Checked first so that a missing file gets a plain answer instead of the
                  // launcher's own error.
                  if (!g_file_query_exists(file.get(), nullptr))
                      return TextError{"Failed to open '" + *path + "': it does not exist"};
                  GCharPtr uri(g_file_get_uri(file.get()));
                  return launch(uri.get());
              });
}

void register_notification_commands(CommandTable &table, ShellContext &shell) {
    // The desktop shows notifications without asking the user first.
    table.add("plugin:notification|is_permission_granted", Runs::on_main_thread,
              [](const Request &, AppState &) -> Response { return JsonAnswer{true}; });
    table.add("plugin:notification|request_permission", Runs::on_main_thread,
              [](const Request &, AppState &) -> Response { return JsonAnswer{"granted"}; });
    table.add("plugin:notification|notify", Runs::on_main_thread,
              [&shell](const Request &request, AppState &) -> Response {
                  auto title = decode_field<std::string>(request.args, "title");
                  if (!title)
                      return TextError{title.error()};
                  // There are two layers here: the outer one fails when body cannot be decoded,
                  // the inner one is empty when no body was given, and then only the title is
                  // shown.
                  auto body = decode_optional_field<std::string>(request.args, "body");
                  if (!body)
                      return TextError{body.error()};
                  GObjectPtr<GNotification> notification(g_notification_new(title->c_str()));
                  if (*body)
                      g_notification_set_body(notification.get(), (*body)->c_str());
                  // With a null id a notification does not replace an earlier one.
                  g_application_send_notification(G_APPLICATION(shell.app), nullptr,
                                                  notification.get());
                  return JsonAnswer{nullptr};
              });
}

void register_process_commands(CommandTable &table, ShellContext &shell) {
    table.add("plugin:process|exit", Runs::on_main_thread,
              [&shell](const Request &request, AppState &) -> Response {
                  auto code = decode_optional_field<std::int32_t>(request.args, "code");
                  if (!code)
                      return TextError{code.error()};
                  // A missing code counts as 0. quit records the status and asks the event loop to
                  // end; it returns normally, so the answer below is still produced.
                  shell.quit(code->value_or(0));
                  return JsonAnswer{nullptr};
              });
    table.add("plugin:process|restart", Runs::on_main_thread,
              [&shell](const Request &, AppState &) -> Response {
                  // Set before quitting because run reads the flag after the event loop has ended,
                  // and then executes the program again with the same arguments.
                  shell.restart = true;
                  shell.quit(0);
                  return JsonAnswer{nullptr};
              });
}

} // namespace voltane::shell
