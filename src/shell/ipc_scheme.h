// The "ipc" scheme: the page calls a command with
//   fetch("ipc://localhost/" + encodeURIComponent(name), {method: "POST", body, headers})
// with a JSON body of named arguments, or an application/octet-stream body plus string headers.
// Answers follow to_ipc_answer; callers other than the main view's own page are refused.
#pragma once

#include "commands/dispatcher.h"
#include "shell_core/session_log.h"

#include <webkit2/webkit2.h>

namespace voltane::shell {

class IpcScheme {
  public:
    // `main_view` is the only view whose page may call.
    IpcScheme(commands::Dispatcher &dispatcher, SessionLog &log, WebKitWebView *main_view);

    // Registers the scheme (secure, CORS-enabled) on `context`. The object must outlive it.
    void register_on(WebKitWebContext *context);

  private:
    static void on_request(WebKitURISchemeRequest *request, gpointer self);
    void handle(WebKitURISchemeRequest *request);

    commands::Dispatcher &dispatcher_;
    SessionLog &log_;
    WebKitWebView *main_view_;
};

} // namespace voltane::shell
