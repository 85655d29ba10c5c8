/*
 * Builds the application's window around one web view and links the page to the desktop. The
 * constructor makes the web context, the view and the window in that order, then loads the page.
 * Later, deliver pushes events into the page as script, while the signal handlers answer
 * permission requests, send outside links to the system and keep geometry_ current. save_geometry
 * writes that copy to disk without asking the window again. The GTK and WebKit calls belong on the
 * main thread.
 */
#include "shell/main_window.h"

#include "app/app_commands.h"
#include "shell_core/web_origins.h"

#include <cstdlib>
#include <cstring>

namespace voltane::shell {

namespace {

bool is_own_page(const char *uri) {
    const std::string prefix = std::string(kPageOrigin) + "/";
    return uri != nullptr && std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

bool env_is_one(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void open_with_system(const char *uri) {
    GError *error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error))
        g_clear_error(&error);
}

} // namespace

MainWindow::MainWindow(ShellContext &shell, commands::Dispatcher &dispatcher)
    : shell_(shell), dispatcher_(dispatcher),
      state_file_(shell.folders.config / ".window-state.json") {
    // The order matters: the view is created inside the context, and the window takes the view as
    // its child. Loading comes last, when both schemes and all signal handlers are in place to
    // serve the first page.
    build_context();
    build_view();
    build_window();
    webkit_web_view_load_uri(view_, (std::string(kPageOrigin) + "/index.html").c_str());
}

MainWindow::~MainWindow() {
    // Only the context reference from build_context is released here. The window widget is not
    // destroyed; run does that before it lets go of this object.
    if (context_ != nullptr)
        g_object_unref(context_);
}

void MainWindow::build_context() {
    // Web storage, IndexedDB and caches live in the application's own folders.
    const std::string data = (shell_.folders.data / "webview").string();
    const std::string cache = (shell_.folders.data / "webview-cache").string();
    WebKitWebsiteDataManager *manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context holds its own reference to the manager, so the local one can go.
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    ui_scheme_.register_on(context_);

    // WebDriver may drive the view only when the program was started for it.
    if (shell_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started",
                         G_CALLBACK(&MainWindow::on_automation_started), this);
    }
}

void MainWindow::build_view() {
    WebKitSettings *settings = webkit_settings_new();
    webkit_settings_set_enable_media_stream(settings,
                                            TRUE); // microphone capture of device transfers
    // Lets scripts start sound without a click or key press first.
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Fake capture devices let tests record without a microphone; never on for users.
    if (env_is_one("VOLTANE_MOCK_CAPTURE"))
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);

    // The context and the automation flag can be set only at construction, hence g_object_new with
    // properties. A WebDriver session accepts only a view created with is-controlled-by-automation
    // on, so the flag follows the same setting as the context's.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings",
                                         settings, "is-controlled-by-automation",
                                         shell_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_signal_connect(view_, "permission-request", G_CALLBACK(&MainWindow::on_permission_request),
                     this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);

    // Created only now because it needs the finished view, the one whose page may call commands.
    ipc_scheme_ = std::make_unique<IpcScheme>(dispatcher_, *shell_.log, view_);
    ipc_scheme_->register_on(context_);
}

void MainWindow::build_window() {
    window_ = GTK_WINDOW(gtk_application_window_new(shell_.app));
    gtk_window_set_title(window_, app::kAppName);
    GdkGeometry hints{};
    hints.min_width = kMinimumWidth;
    hints.min_height = kMinimumHeight;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);

    // The configured size is 800 × 600; the minimum makes it open at 1200 × 700 unless a larger
    // size was remembered.
    auto saved = load_window_state(state_file_);
    // With nothing saved, 800 × 600 is raised to 1200 × 700 below. Each side is raised separately,
    // so a saved 1400 × 600 opens at 1400 × 700.
    geometry_ = saved.value_or(WindowGeometry{0, 0, 800, 600, false});
    gtk_window_set_default_size(window_, std::max(geometry_.width, kMinimumWidth),
                                std::max(geometry_.height, kMinimumHeight));
    // Without a saved state the 0, 0 position is only a placeholder, so placement is left to the
    // window manager.
    if (saved)
        gtk_window_move(window_, geometry_.x, geometry_.y);
    if (geometry_.maximized)
        gtk_window_maximize(window_);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "configure-event", G_CALLBACK(&MainWindow::on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&MainWindow::on_window_state), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete), this);
}

void MainWindow::present() {
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_deiconify(window_);
    gtk_window_present(window_);
}

void MainWindow::hide() {
    gtk_widget_hide(GTK_WIDGET(window_));
}

bool MainWindow::visible() const {
    return gtk_widget_get_visible(GTK_WIDGET(window_));
}

void MainWindow::deliver(const std::string &event, const nlohmann::ordered_json &payload) {
    // The event name is dumped as JSON to get a quoted and escaped string literal. Event "ready"
    // with payload {"a":1} gives window.__voltane && window.__voltane.emit("ready", {"a":1}); and
    // the leading test makes the script do nothing while the page has not defined __voltane. Such
    // an event is not queued or repeated.
    const std::string script = "window.__voltane && window.__voltane.emit(" +
                               nlohmann::json(event).dump() + ", " + payload.dump() + ");";
    // The -1 says the script ends at its null character. No callback is given, so the script's
    // result is not examined.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void MainWindow::save_geometry() {
    if (!save_window_state(state_file_, geometry_))
        shell_.log->write(LogLevel::warn, "window",
                          "could not save the window's place in " + state_file_.string());
}

gboolean MainWindow::on_permission_request(WebKitWebView *view, WebKitPermissionRequest *request,
                                           gpointer) {
    // Only our own page may use the microphone, and only the microphone.
    bool allow = false;
    if (is_own_page(webkit_web_view_get_uri(view))) {
        if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
            auto *media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
            // A request for microphone and camera together is refused as a whole, since it cannot
            // be granted in part.
            allow = webkit_user_media_permission_is_for_audio_device(media) &&
                    !webkit_user_media_permission_is_for_video_device(media);
        } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
            allow = true; // device names for the input list
        }
    }
    if (allow)
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    // TRUE marks the request as handled, so WebKit's default handler does not decide it again.
    return TRUE;
}

gboolean MainWindow::on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                                      WebKitPolicyDecisionType type, gpointer) {
    // Links to the outside world open in the user's browser, never inside the app's window.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        auto *navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction *action =
            webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const bool clicked = webkit_navigation_action_get_navigation_type(action) ==
                             WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        // A clicked outside link leaves for the system, and so does any outside address meant for
        // a new window, clicked or not. The decision is ignored so that WebKit does not load the
        // address as well.
        if (!is_own_page(uri) &&
            (clicked || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
            open_with_system(uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // FALSE leaves the decision to WebKit's default handling, as for the page's own addresses and
    // for response decisions.
    return FALSE;
}

gboolean MainWindow::on_configure(GtkWidget *, GdkEventConfigure *, gpointer self) {
    auto *window = static_cast<MainWindow *>(self);
    // While maximized, the last normal position and size are kept. A window of 1300 × 800 that is
    // maximized and closed is therefore saved as 1300 × 800 with maximized set, and has that size
    // to return to after the next start.
    if (!window->geometry_.maximized) {
        gtk_window_get_position(window->window_, &window->geometry_.x, &window->geometry_.y);
        gtk_window_get_size(window->window_, &window->geometry_.width, &window->geometry_.height);
    }
    return FALSE;
}

gboolean MainWindow::on_window_state(GtkWidget *, GdkEventWindowState *event, gpointer self) {
    // new_window_state is a set of flags, so only the maximized bit is tested; on_configure relies
    // on the result.
    static_cast<MainWindow *>(self)->geometry_.maximized =
        (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
}

gboolean MainWindow::on_delete(GtkWidget *, GdkEvent *, gpointer self) {
    // Saved while the window is still there; returning FALSE then lets the close go ahead.
    static_cast<MainWindow *>(self)->save_geometry();
    return FALSE;
}

void MainWindow::on_automation_started(WebKitWebContext *, WebKitAutomationSession *session,
                                       gpointer self) {
    WebKitApplicationInfo *info = webkit_application_info_new();
    webkit_application_info_set_name(info, app::kAppName);
    webkit_application_info_set_version(info, 1, 3, 0);
    // The session needs these details to describe the program to the driver, which can match them
    // against the browser name and version it asked for.
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The driver works in the one view there is.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession *, gpointer data) -> WebKitWebView * {
                         return static_cast<MainWindow *>(data)->view_;
                     }),
                     self);
}

} // namespace voltane::shell
