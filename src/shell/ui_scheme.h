// The "voltane" scheme: serves the interface's files at voltane://localhost/…, with the content
// security policy on every answer. The files are the GResource bundle built into the program
// (the front end's build output, or a page saying the interface was not built). For tests and
// front-end work, VOLTANE_UI_DIR may name a folder whose files are served instead.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace voltane::shell {

class UiScheme {
  public:
    // Reads VOLTANE_UI_DIR.
    UiScheme();

    // Registers the scheme (secure, CORS-enabled) on `context`. The object must outlive it.
    void register_on(WebKitWebContext *context);

  private:
    static void on_request(WebKitURISchemeRequest *request, gpointer self);
    void handle(WebKitURISchemeRequest *request);
    GBytes *lookup(const std::string &path) const;

    std::optional<std::filesystem::path> folder_;
};

} // namespace voltane::shell
