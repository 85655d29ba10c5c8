/*
 * Answers the web view's requests for "voltane" addresses with files from the built-in resources
 * or from a folder on disk. register_on ties the scheme to this object, and on_request passes each
 * request back to handle. That checks the address, gets the bytes through lookup, falls back to
 * index.html for page routes, and sends them with a content type and the security policy.
 */
#include "shell/ui_scheme.h"

#include "shell/gobject_ptr.h"
#include "shell_core/web_origins.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace voltane::shell {

namespace {

// No slash at the end, because request paths begin with one: "/index.html" becomes
// "/app/voltane/Voltane/ui/index.html".
constexpr const char *kResourcePrefix = "/app/voltane/Voltane/ui";

// Module scripts are refused unless they come with a script type, so the common kinds are named
// here rather than guessed from the system's type database.
const char *content_type_for(const std::string &path) {
    static const std::pair<const char *, const char *> kTypes[] = {
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".wasm", "application/wasm"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".txt", "text/plain"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
    };
    // Suffixes are compared with case, and the dot is part of them, so "/a.mjs" does not match
    // ".js". The size test comes first because the subtraction would wrap around for a path
    // shorter than the suffix.
    for (auto [suffix, type] : kTypes) {
        const std::size_t length = std::strlen(suffix);
        if (path.size() >= length && path.compare(path.size() - length, length, suffix) == 0)
            return type;
    }
    return "application/octet-stream";
}

// Looks at whole path components: "/a/../b" is refused, while "/a..b" passes.
bool has_parent_step(const std::string &path) {
    for (const auto &part : std::filesystem::path(path))
        if (part == "..")
            return true;
    return false;
}

// A path without an extension is a route of the single-page interface: it gets index.html.
bool looks_like_route(const std::string &path) {
    // The search for a dot starts at the last slash, so dots in folder names do not count:
    // "/v1.2/settings" is a route, "/assets/app.js" is not.
    const auto slash = path.find_last_of('/');
    return path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos;
}

} // namespace

UiScheme::UiScheme() {
    // An empty variable counts as unset; folder_ then has no value and lookup uses the built-in
    // resources.
    if (const char *folder = std::getenv("VOLTANE_UI_DIR"); folder != nullptr && *folder != '\0')
        folder_ = folder;
}

void UiScheme::register_on(WebKitWebContext *context) {
    // WebKit hands `this` back to on_request as `self`. The null destroy notice means the context
    // never frees the object.
    webkit_web_context_register_uri_scheme(context, "voltane", &UiScheme::on_request, this,
                                           nullptr);
    WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "voltane");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "voltane");
}

void UiScheme::on_request(WebKitURISchemeRequest *request, gpointer self) {
    static_cast<UiScheme *>(self)->handle(request);
}

// Returns a reference the caller must release, or null when there is no such file. `path` must
// begin with a slash, which handle checks beforehand.
GBytes *UiScheme::lookup(const std::string &path) const {
    if (folder_) {
        gchar *contents = nullptr;
        gsize length = 0;
        // The leading slash is removed because joining an absolute path would discard the folder:
        // "/ui" joined with "/index.html" is just "/index.html".
        const std::string file = (*folder_ / path.substr(1)).string();
        if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr))
            return nullptr;
        // The GBytes takes over `contents` and frees it, so there is no g_free here.
        return g_bytes_new_take(contents, length);
    }
    return g_resources_lookup_data((kResourcePrefix + path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE,
                                   nullptr);
}

void UiScheme::handle(WebKitURISchemeRequest *request) {
    const char *uri = webkit_uri_scheme_request_get_uri(request);
    // The added slash makes the origin match as a whole, so a longer host name that merely begins
    // the same way is refused.
    const std::string page_prefix = std::string(kPageOrigin) + "/";
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (std::strncmp(uri, page_prefix.c_str(), page_prefix.size()) != 0 || path.empty() ||
        path[0] != '/' || has_parent_step(path)) {
        GError *error = g_error_new(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                                    "%s is not part of the interface", uri);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    if (path == "/")
        path = "/index.html";
    GBytes *bytes = lookup(path);
    // Only routes fall back; a missing script or image is reported as not found instead of
    // arriving as HTML. `path` is changed too, so that the content type below becomes text/html.
    if (bytes == nullptr && looks_like_route(path)) {
        path = "/index.html";
        bytes = lookup(path);
    }
    if (bytes == nullptr) {
        GError *error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s was not found", uri);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }

    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    // The stream holds its own reference to the bytes, so the one from lookup can go once the size
    // has been read.
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type_for(path));
    // The header list replaces the one WebKit would build, so the type goes into both.
    SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type_for(path));
    soup_message_headers_append(headers, "Content-Security-Policy",
                                content_security_policy().c_str());
    // The response takes ownership of `headers`, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace voltane::shell
