// The window "main": titled "Voltane", 1200 × 700 at least, its size and position remembered in
// ".window-state.json", hosting the web view that shows the interface from voltane://localhost.
#pragma once

#include "commands/dispatcher.h"
#include "shell/ipc_scheme.h"
#include "shell/shell_context.h"
#include "shell/ui_scheme.h"
#include "shell_core/window_state.h"

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace voltane::shell {

inline constexpr int kMinimumWidth = 1200;
inline constexpr int kMinimumHeight = 700;

class MainWindow {
  public:
    // Builds the web context (schemes, storage in the data folder, automation when asked), the
    // web view and the window, and starts loading the interface. The window is not shown yet.
    MainWindow(ShellContext &shell, commands::Dispatcher &dispatcher);
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    GtkWindow *window() const { return window_; }
    WebKitWebView *view() const { return view_; }

    void present(); // shows, un-minimises and focuses
    void hide();
    bool visible() const;

    // Calls window.__voltane.emit(event, payload) in the page.
    void deliver(const std::string &event, const nlohmann::ordered_json &payload);

    // Writes the current geometry to ".window-state.json".
    void save_geometry();

  private:
    void build_context();
    void build_view();
    void build_window();

    static gboolean on_permission_request(WebKitWebView *, WebKitPermissionRequest *request,
                                          gpointer self);
    static gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static gboolean on_configure(GtkWidget *, GdkEventConfigure *event, gpointer self);
    static gboolean on_window_state(GtkWidget *, GdkEventWindowState *event, gpointer self);
    static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer self);
    static void on_automation_started(WebKitWebContext *, WebKitAutomationSession *session,
                                      gpointer self);

    ShellContext &shell_;
    UiScheme ui_scheme_;
    std::unique_ptr<IpcScheme> ipc_scheme_;
    commands::Dispatcher &dispatcher_;
    WebKitWebContext *context_ = nullptr;
    WebKitWebView *view_ = nullptr;
    GtkWindow *window_ = nullptr;
    WindowGeometry geometry_;
    std::filesystem::path state_file_;
};

} // namespace voltane::shell
