/*
 * Adds two test commands that act on the shell's window, one hiding it and one capturing it as a
 * PNG. Both run on the main thread because they use GTK and GDK objects directly, and a capture
 * that fails at any step answers a text error.
 */
#include "shell/services/e2e_window_commands.h"

#include "shell/main_window.h"

namespace voltane::shell {

using namespace commands;

void register_e2e_window_commands(CommandTable &table, ShellContext &shell) {
    table.add("e2e_window_hide", Runs::on_main_thread,
              [&shell](const Request &, AppState &) -> Response {
                  shell.window->hide();
                  return JsonAnswer{nullptr};
              });
    table.add("e2e_window_png", Runs::on_main_thread,
              [&shell](const Request &, AppState &) -> Response {
                  GdkWindow *surface = gtk_widget_get_window(GTK_WIDGET(shell.window->window()));
                  // There is no GDK window to read from until the widget has been realized.
                  if (surface == nullptr)
                      return TextError{"the window is not on screen"};
                  GdkPixbuf *pixels = gdk_pixbuf_get_from_window(
                      surface, 0, 0, gdk_window_get_width(surface), gdk_window_get_height(surface));
                  if (pixels == nullptr)
                      return TextError{"the window's pixels could not be read"};
                  gchar *png = nullptr;
                  gsize length = 0;
                  const gboolean saved =
                      gdk_pixbuf_save_to_buffer(pixels, &png, &length, "png", nullptr, nullptr);
                  // Released before `saved` is checked, so the failure path frees it too.
                  g_object_unref(pixels);
                  if (!saved)
                      return TextError{"the window's pixels could not be encoded"};
                  // The vector copies the bytes, so GLib's buffer can be freed before returning.
                  BytesAnswer answer{std::vector<std::uint8_t>(png, png + length)};
                  g_free(png);
                  return answer;
              });
}

} // namespace voltane::shell
