/*
 * Answers web page calls to the ipc scheme by passing them to the dispatcher as named commands.
 * handle takes the command name from the path, replies to preflights at once, lets refuse_caller
 * turn callers away, and only then copies headers and body into a Request. The dispatcher's
 * callback may come later, so the WebKit request is kept alive until the answer is sent through
 * invoke_on_main. Preflights, refusals and results all leave through finish.
 */
#include "shell/ipc_scheme.h"

#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell_core/ipc_answer.h"
#include "shell_core/web_origins.h"

#include <cstring>
#include <string>

namespace voltane::shell {

using namespace commands;

namespace {

// Finishes `request` with `answer`. `allow_origin` goes into Access-Control-Allow-Origin so the
// calling page may read the answer.
void finish(WebKitURISchemeRequest *request, const IpcAnswer &answer,
            const std::string &allow_origin) {
    // The bytes are copied, so the answer may go away once finish returns. The stream holds its
    // own reference to them, which is why ours can be dropped right after.
    GBytes *bytes = g_bytes_new(answer.body.data(), answer.body.size());
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
    // The header list replaces the one WebKit would build, so the type goes into both.
    SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!answer.content_type.empty()) {
        webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
        soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    }
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST, OPTIONS");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Reads the whole request body. WebKit hands the body of a fetch over as an in-memory stream,
// so reading it here does not wait on anything.
std::vector<std::uint8_t> read_body(WebKitURISchemeRequest *request) {
    std::vector<std::uint8_t> body;
    GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
    if (!stream)
        return body;
    std::uint8_t chunk[65536];
    for (;;) {
        // Zero marks the end of the stream and a negative count a failed read; both end the loop
        // with what has been gathered.
        gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
        if (got <= 0)
            break;
        body.insert(body.end(), chunk, chunk + got);
    }
    return body;
}

// The path without its first slash, percent-decoded: "/a%2Db" gives "a-b". A missing path or a
// malformed escape gives an empty name, which goes on to refuse_caller like any other.
std::string command_name(WebKitURISchemeRequest *request) {
    const char *path = webkit_uri_scheme_request_get_path(request);
    if (path == nullptr)
        return {};
    if (*path == '/')
        path++;
    GCharPtr decoded(g_uri_unescape_string(path, nullptr));
    return decoded ? decoded.get() : "";
}

} // namespace

IpcScheme::IpcScheme(Dispatcher &dispatcher, SessionLog &log, WebKitWebView *main_view)
    : dispatcher_(dispatcher), log_(log), main_view_(main_view) {}

void IpcScheme::register_on(WebKitWebContext *context) {
    // WebKit keeps the bare pointer and gets no destroy callback, so this object must outlive the
    // requests the context can deliver.
    webkit_web_context_register_uri_scheme(context, "ipc", &IpcScheme::on_request, this, nullptr);
    WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
    // A secure scheme does not count as mixed content on an https page, and a CORS-enabled one may
    // be fetched from another origin. The page's calls need both.
    webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
}

void IpcScheme::on_request(WebKitURISchemeRequest *request, gpointer self) {
    static_cast<IpcScheme *>(self)->handle(request);
}

void IpcScheme::handle(WebKitURISchemeRequest *request) {
    const std::string page_origin(kPageOrigin);
    const std::string name = command_name(request);
    SoupMessageHeaders *headers = webkit_uri_scheme_request_get_http_headers(request);
    const char *origin_header = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    const std::string origin = origin_header ? origin_header : "";
    const char *method = webkit_uri_scheme_request_get_http_method(request);

    // The CORS preflight of a call with JSON or custom headers.
    if (method != nullptr && std::strcmp(method, "OPTIONS") == 0) {
        // A preflight is answered before the caller is checked and runs no command. It names the
        // page origin, so a browser will not let a different origin go on to the real call.
        finish(request, IpcAnswer{204, "", {}}, page_origin);
        return;
    }
    const char *view_uri = webkit_web_view_get_uri(main_view_);
    const bool from_main_view = webkit_uri_scheme_request_get_web_view(request) == main_view_;
    const bool is_post = method != nullptr && std::strcmp(method, "POST") == 0;
    // Methods other than POST are judged with an empty origin, whatever header they sent. Both
    // fallbacks to empty text keep null pointers out of the strings.
    if (auto refusal = refuse_caller(name, is_post ? origin : std::string_view{}, from_main_view,
                                     view_uri ? view_uri : "")) {
        log_.write(LogLevel::warn, "ipc",
                   "refused command `" + name + "` from origin '" + origin + "'");
        // The refused page may read why; it learns nothing else.
        finish(request, *refusal, origin.empty() ? page_origin : origin);
        return;
    }

    Request call;
    call.name = name;
    if (headers != nullptr) {
        // The callback is plain C and cannot capture, so the Request travels as user data. The
        // loop finishes before this call returns, so pointing at a local is fine.
        soup_message_headers_foreach(
            headers,
            [](const char *key, const char *value, gpointer data) {
                static_cast<Request *>(data)->set_header(key, value);
            },
            &call);
    }
    const std::string content_type = call.header("content-type").value_or("");
    // Matches the start only, so a type followed by parameters still counts as raw.
    call.body_is_raw = content_type.rfind("application/octet-stream", 0) == 0;
    call.body = read_body(request);

    // WebKit may let go of the request when this handler returns. This reference is paired with
    // the unref in the callback, so the callback must run exactly once: a second run would release
    // too much, and none would leave the page waiting.
    g_object_ref(request);
    dispatcher_.dispatch(std::move(call), [request, page_origin](Response response) {
        // Shared so that copies of the inner callback do not copy the body.
        auto answer = std::make_shared<IpcAnswer>(to_ipc_answer(response));
        // WebKit objects belong to the main thread, so both the reply and the release of the
        // request happen there, whichever thread the response came from.
        invoke_on_main([request, answer, page_origin] {
            finish(request, *answer, page_origin);
            g_object_unref(request);
        });
    });
}

} // namespace voltane::shell
