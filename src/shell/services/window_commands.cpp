/*
 * Exposes the main window's state and controls as commands, run on the main thread because they
 * call GTK directly. Queries take no arguments and return a JSON value; actions may read arguments
 * and return a Status, which the wrapper turns into null or a text error. add_query and add_action
 * hold that common handling, so each registration below contains just its GTK calls. The window is
 * looked up through the shell on each call, and the shell must outlive the table.
 */
#include "shell/services/window_commands.h"

#include "shell/main_window.h"

#include <cstring>

namespace voltane::shell {

using namespace commands;
using nlohmann::ordered_json;

namespace {

using WindowQuery = std::function<ordered_json(GtkWindow *)>;
using WindowAction = std::function<Status<>(GtkWindow *, const Request &)>;

// Before the window is realized there is no GDK window, and the result has no flags set, so the
// minimized and fullscreen queries answer false.
GdkWindowState state_of(GtkWindow *window) {
    GdkWindow *surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface ? gdk_window_get_state(surface) : GdkWindowState(0);
}

// A null monitor gives JSON null, so callers can pass on GDK's result without testing it. The
// model name can be missing as well and then becomes null within the object.
ordered_json monitor_json(GdkMonitor *monitor) {
    if (monitor == nullptr)
        return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    const char *model = gdk_monitor_get_model(monitor);
    return {{"name", model ? ordered_json(model) : ordered_json(nullptr)},
            {"position", {{"x", area.x}, {"y", area.y}}},
            {"size", {{"width", area.width}, {"height", area.height}}},
            {"scaleFactor", gdk_monitor_get_scale_factor(monitor)}};
}

// Either sign is enough: the application's dark preference, or a theme name ending in "-dark".
// "Adwaita-dark" counts as dark and "Adwaita" does not; the comparison is case-sensitive.
// g_object_get returns a copy of the name, which must be freed.
bool prefers_dark() {
    gboolean dark = FALSE;
    gchar *theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                 "gtk-theme-name", &theme, nullptr);
    const bool dark_theme = theme != nullptr && g_str_has_suffix(theme, "-dark");
    g_free(theme);
    return dark || dark_theme;
}

void add_query(CommandTable &table, ShellContext &shell, const char *name, WindowQuery query) {
    table.add(std::string("plugin:window|") + name, Runs::on_main_thread,
              [&shell, query](const Request &, AppState &) -> Response {
                  return JsonAnswer{query(shell.window->window())};
              });
}

// Only the error of an action reaches the caller; success carries no data and is answered with
// null.
void add_action(CommandTable &table, ShellContext &shell, const char *name, WindowAction action) {
    table.add(std::string("plugin:window|") + name, Runs::on_main_thread,
              [&shell, action](const Request &request, AppState &) -> Response {
                  auto done = action(shell.window->window(), request);
                  if (!done)
                      return TextError{done.error()};
                  return JsonAnswer{nullptr};
              });
}

// Reads the required boolean `value` shared by set_fullscreen and set_decorations; a missing or
// wrongly typed one is an error, not false.
Result<bool> flag(const Request &request) {
    return decode_field<bool>(request.args, "value");
}

} // namespace

void register_window_commands(CommandTable &table, ShellContext &shell) {
    add_query(table, shell, "inner_size", [](GtkWindow *w) {
        GtkAllocation area;
        // Measures the window's child, not the window, so the size is that of the content. The
        // window must already have its child.
        gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(w)), &area);
        return ordered_json{{"width", area.width}, {"height", area.height}};
    });
    add_query(table, shell, "outer_size", [](GtkWindow *w) {
        int width = 0, height = 0;
        gtk_window_get_size(w, &width, &height);
        // The frame extents include the window manager's borders and title bar. Without a GDK
        // window, GTK's own size is the fallback.
        if (GdkWindow *surface = gtk_widget_get_window(GTK_WIDGET(w))) {
            GdkRectangle frame;
            gdk_window_get_frame_extents(surface, &frame);
            width = frame.width;
            height = frame.height;
        }
        return ordered_json{{"width", width}, {"height", height}};
    });
    add_query(table, shell, "inner_position", [](GtkWindow *w) {
        int x = 0, y = 0;
        // The origin is the GDK window's corner in root coordinates; it stays at 0, 0 until the
        // window is realized.
        if (GdkWindow *surface = gtk_widget_get_window(GTK_WIDGET(w)))
            gdk_window_get_origin(surface, &x, &y);
        return ordered_json{{"x", x}, {"y", y}};
    });
    add_query(table, shell, "outer_position", [](GtkWindow *w) {
        int x = 0, y = 0;
        gtk_window_get_position(w, &x, &y);
        return ordered_json{{"x", x}, {"y", y}};
    });
    add_query(table, shell, "scale_factor", [](GtkWindow *w) {
        return ordered_json(gtk_widget_get_scale_factor(GTK_WIDGET(w)));
    });
    // GTK's gboolean is an integer; comparing with TRUE makes the JSON value true or false instead
    // of 1 or 0. The other yes/no queries do the same or test a flag bit.
    add_query(table, shell, "is_maximized",
              [](GtkWindow *w) { return ordered_json(gtk_window_is_maximized(w) == TRUE); });
    add_query(table, shell, "is_minimized", [](GtkWindow *w) {
        return ordered_json((state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0);
    });
    add_query(table, shell, "is_fullscreen", [](GtkWindow *w) {
        return ordered_json((state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    });
    add_query(table, shell, "is_focused",
              [](GtkWindow *w) { return ordered_json(gtk_window_is_active(w) == TRUE); });
    add_query(table, shell, "is_decorated",
              [](GtkWindow *w) { return ordered_json(gtk_window_get_decorated(w) == TRUE); });
    add_query(table, shell, "is_visible", [](GtkWindow *w) {
        return ordered_json(gtk_widget_get_visible(GTK_WIDGET(w)) == TRUE);
    });
    add_query(table, shell, "title",
              [](GtkWindow *w) { return ordered_json(gtk_window_get_title(w)); });
    add_query(table, shell, "theme",
              [](GtkWindow *) { return ordered_json(prefers_dark() ? "dark" : "light"); });
    add_query(table, shell, "current_monitor", [](GtkWindow *w) {
        GdkWindow *surface = gtk_widget_get_window(GTK_WIDGET(w));
        GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(w));
        // A window that is not yet realized is on no monitor, so the answer is null.
        return surface ? monitor_json(gdk_display_get_monitor_at_window(display, surface))
                       : ordered_json(nullptr);
    });
    add_query(table, shell, "primary_monitor", [](GtkWindow *w) {
        // GDK may report no primary monitor; monitor_json then answers null.
        return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w))));
    });
    add_query(table, shell, "available_monitors", [](GtkWindow *w) {
        GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(w));
        ordered_json monitors = ordered_json::array();
        // Monitors are listed in GDK's index order, and with none connected the answer is an empty
        // array.
        for (int i = 0; i < gdk_display_get_n_monitors(display); i++)
            monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        return monitors;
    });

    add_action(table, shell, "maximize", [](GtkWindow *w, const Request &) -> Status<> {
        gtk_window_maximize(w);
        return Unit{};
    });
    add_action(table, shell, "unmaximize", [](GtkWindow *w, const Request &) -> Status<> {
        gtk_window_unmaximize(w);
        return Unit{};
    });
    add_action(table, shell, "toggle_maximize", [](GtkWindow *w, const Request &) -> Status<> {
        // Decides from the window's current state, so the caller need not know it.
        if (gtk_window_is_maximized(w))
            gtk_window_unmaximize(w);
        else
            gtk_window_maximize(w);
        return Unit{};
    });
    // The tray can hide the window; a second launch brings it back with this.
    add_action(table, shell, "show", [](GtkWindow *w, const Request &) -> Status<> {
        gtk_widget_show(GTK_WIDGET(w));
        return Unit{};
    });
    add_action(table, shell, "minimize", [](GtkWindow *w, const Request &) -> Status<> {
        gtk_window_iconify(w);
        return Unit{};
    });
    add_action(table, shell, "unminimize", [](GtkWindow *w, const Request &) -> Status<> {
        gtk_window_deiconify(w);
        return Unit{};
    });
    add_action(table, shell, "set_focus", [](GtkWindow *w, const Request &) -> Status<> {
        // Besides asking for focus, gtk_window_present shows a hidden window and restores a
        // minimized one.
        gtk_window_present(w);
        return Unit{};
    });
    add_action(table, shell, "set_size", [](GtkWindow *w, const Request &request) -> Status<> {
        // Both numbers are decoded before the resize, so a request with a bad height leaves the
        // window unchanged. A size below the minimum is raised per dimension: a narrow but tall
        // request keeps its height.
        auto width = decode_field<std::uint32_t>(request.args, "width");
        if (!width)
            return fail(width.error());
        auto height = decode_field<std::uint32_t>(request.args, "height");
        if (!height)
            return fail(height.error());
        // The window's minimum size still applies.
        gtk_window_resize(w, std::max<int>(static_cast<int>(*width), kMinimumWidth),
                          std::max<int>(static_cast<int>(*height), kMinimumHeight));
        return Unit{};
    });
    add_action(table, shell, "set_fullscreen",
               [](GtkWindow *w, const Request &request) -> Status<> {
                   auto value = flag(request);
                   if (!value)
                       return fail(value.error());
                   // Sets the state asked for rather than toggling it, so repeating a request is
                   // harmless.
                   if (*value)
                       gtk_window_fullscreen(w);
                   else
                       gtk_window_unfullscreen(w);
                   return Unit{};
               });
    add_action(table, shell, "set_decorations",
               [](GtkWindow *w, const Request &request) -> Status<> {
                   auto value = flag(request);
                   if (!value)
                       return fail(value.error());
                   gtk_window_set_decorated(w, *value);
                   return Unit{};
               });
    add_action(table, shell, "start_dragging", [](GtkWindow *w, const Request &) -> Status<> {
        GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(w));
        // The command arrives without a GDK event, so the pointer's position is asked from the
        // default seat. It comes in root coordinates, which gtk_window_begin_move_drag expects,
        // and the drag is started as if by the primary button.
        GdkDevice *pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(w, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
        return Unit{};
    });
    add_action(table, shell, "close", [](GtkWindow *w, const Request &) -> Status<> {
        // Acts like the window's close button: "delete-event" handlers run first and can keep the
        // window open, so a null answer does not mean the window is gone.
        gtk_window_close(w);
        return Unit{};
    });
}

} // namespace voltane::shell
