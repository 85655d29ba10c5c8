/*
 * Fetches an address for the interface with libsoup, blocking a worker thread until the whole
 * response body is in memory. The request is decoded first, then `send` loops over the redirects
 * itself, checking each address against the allowed origins before contacting it. Refused
 * addresses and transport failures become text errors, while any HTTP status, including 404 or
 * 500, is a normal framed answer.
 */
#include "shell/services/http_commands.h"

#include "shell/gobject_ptr.h"
#include "shell_core/web_origins.h"

#include <libsoup/soup.h>

#include <optional>

namespace voltane::shell {

using namespace commands;
using nlohmann::ordered_json;

namespace {

// Hops count from 0, so at most 10 redirects are followed and 11 requests sent. A further redirect
// is not an error: its own 3xx response is returned as the answer.
constexpr int kMaxRedirects = 10;

struct FetchRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::vector<std::uint8_t>> body;
};

Result<FetchRequest> read_request(const Request &request) {
    FetchRequest fetch;
    auto url = decode_field<std::string>(request.args, "url");
    if (!url)
        return fail(url.error());
    fetch.url = *url;
    auto method = decode_optional_field<std::string>(request.args, "method");
    if (!method)
        return fail(method.error());
    // The first star reaches the optional inside the Result, the second its text; with no method
    // given, the default GET stays.
    if (*method)
        fetch.method = **method;
    auto headers =
        decode_optional_field<std::vector<std::vector<std::string>>>(request.args, "headers");
    if (!headers)
        return fail(headers.error());
    // Headers are a list of pairs, not an object, so a name may occur more than once and the order
    // is kept.
    for (const auto &pair : headers->value_or(std::vector<std::vector<std::string>>{})) {
        if (pair.size() != 2)
            return fail(std::string("every entry of `headers` must be a [name, value] pair"));
        fetch.headers.emplace_back(pair[0], pair[1]);
    }
    auto body = decode_optional_field<std::string>(request.args, "body");
    if (!body)
        return fail(body.error());
    // An absent body stays an empty optional and nothing is attached, whereas an empty text gives
    // a body of zero bytes.
    if (*body) {
        gsize length = 0;
        guchar *bytes = g_base64_decode((*body)->c_str(), &length);
        fetch.body.emplace(bytes, bytes + length);
        g_free(bytes);
    }
    return fetch;
}

std::string refused(const std::string &url) {
    return "the address '" + url + "' is not on the list I may fetch from";
}

// Sends `fetch`, following redirects only to allowed origins, on the calling worker thread.
Response send(FetchRequest fetch) {
    GObjectPtr<SoupSession> session(soup_session_new());
    for (int hop = 0;; hop++) {
        if (!http_origin_allowed(fetch.url))
            return TextError{refused(fetch.url)};
        GObjectPtr<SoupMessage> message(soup_message_new(fetch.method.c_str(), fetch.url.c_str()));
        if (!message)
            return TextError{"'" + fetch.url + "' is not a valid address"};
        // Stops libsoup from following redirects on its own, which would skip the origin check at
        // the top of the loop.
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
        SoupMessageHeaders *out = soup_message_get_request_headers(message.get());
        for (const auto &[name, value] : fetch.headers)
            soup_message_headers_append(out, name.c_str(), value.c_str());
        if (fetch.body) {
            // g_bytes_new copies the data, so `fetch.body` remains available for a redirect that
            // must send it again.
            GBytes *bytes = g_bytes_new(fetch.body->data(), fetch.body->size());
            soup_message_set_request_body_from_bytes(message.get(), nullptr, bytes);
            g_bytes_unref(bytes);
        }
        GError *error = nullptr;
        GBytes *body = soup_session_send_and_read(session.get(), message.get(), nullptr, &error);
        if (body == nullptr) {
            std::string text = "Failed to fetch '" + fetch.url + "': " + error->message;
            g_error_free(error);
            return TextError{text};
        }
        const guint status = soup_message_get_status(message.get());
        SoupMessageHeaders *in = soup_message_get_response_headers(message.get());
        const char *location = soup_message_headers_get_one(in, "Location");
        // A 3xx status without a Location header, such as 304, is answered as it is.
        if (SOUP_STATUS_IS_REDIRECTION(status) && location != nullptr && hop < kMaxRedirects) {
            // Location may be relative: "/b" received from "/a" keeps the scheme and host of the
            // current address. The result is checked at the start of the next round.
            GUri *next = g_uri_parse_relative(soup_message_get_uri(message.get()), location,
                                              GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
            g_bytes_unref(body);
            if (next == nullptr)
                return TextError{"'" + fetch.url + "' redirected to an invalid address"};
            GCharPtr text(g_uri_to_string(next));
            g_uri_unref(next);
            fetch.url = text.get();
            // As browsers do: a 303, or a 301/302 after POST, continues as a GET without the body.
            if (status == 303 || ((status == 301 || status == 302) && fetch.method == "POST")) {
                // A POST answered with 302 goes on as a GET, but one answered with 307 is sent
                // again as a POST with its body.
                fetch.method = "GET";
                fetch.body.reset();
            }
            continue;
        }
        ordered_json headers = ordered_json::array();
        soup_message_headers_foreach(
            in,
            [](const char *name, const char *value, gpointer data) {
                // `headers` is already an array, so the braces add a two-element array [name,
                // value] to it.
                static_cast<ordered_json *>(data)->push_back({name, value});
            },
            &headers);
        FramedAnswer answer;
        answer.header = {{"status", status},
                         {"statusText", soup_message_get_reason_phrase(message.get())
                                            ? soup_message_get_reason_phrase(message.get())
                                            : ""},
                         {"url", fetch.url},
                         {"headers", std::move(headers)}};
        gsize length = 0;
        const auto *data = static_cast<const std::uint8_t *>(g_bytes_get_data(body, &length));
        // Copied out before the unref below, which may free the memory `data` points to.
        answer.body.assign(data, data + length);
        g_bytes_unref(body);
        return answer;
    }
}

} // namespace

void register_http_commands(CommandTable &table) {
    table.add("plugin:http|fetch", Runs::on_worker,
              [](const Request &request, AppState &) -> Response {
                  auto fetch = read_request(request);
                  if (!fetch)
                      return TextError{fetch.error()};
                  return send(std::move(*fetch));
              });
}

} // namespace voltane::shell
