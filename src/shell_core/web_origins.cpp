/*
 * Builds the page's content security policy and decides which URLs the HTTP service may fetch.
 * Both draw on the origin constants in the header, but the lists differ: the maker's own site and
 * the network site are on the fetch list and not in the policy's connect-src. URLs are reduced to
 * a normalised origin before they are compared.
 */
#include "shell_core/web_origins.h"

#include <algorithm>
#include <cctype>

namespace voltane::shell {

namespace {

// Puts one space between parts, as a policy's source lists require.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts) {
        if (!out.empty())
            out += ' ';
        out += part;
    }
    return out;
}

// "scheme://host[:port]" in lower case, or empty when `url` has no such prefix or carries
// user information (which could disguise the real host).
std::string origin_of(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    const auto authority_start = scheme_end + 3;
    // The host and port end at the first slash, question mark or hash, or at the end of the URL if
    // there is none.
    auto authority_end = url.find_first_of("/?#", authority_start);
    if (authority_end == std::string_view::npos)
        authority_end = url.size();
    std::string_view authority = url.substr(authority_start, authority_end - authority_start);
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return {};
    std::string origin(url.substr(0, authority_end));
    // Lower case lets the prefix test below and the allow-list comparison be exact.
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The default port is the same origin as no port.
    if (origin.size() > 4 && origin.rfind("https://", 0) == 0 &&
        origin.compare(origin.size() - 4, 4, ":443") == 0)
        origin.resize(origin.size() - 4);
    return origin;
}

} // namespace

// Directives are separated by semicolons; resource kinds without one of their own fall back to
// default-src.
std::string content_security_policy() {
    return "default-src " +
           join({"'self'",
                 "blob:", "data:", "filesystem:", "ws:", "wss:", "voltane:", "'unsafe-inline'"}) +
           "; img-src " + join({"'self'", "voltane:", "data:", "blob:", "https:"}) +
           "; connect-src " +
           join({"'self'", "ipc:", kIpcOrigin, kAnalyticsOrigins[0], kAnalyticsOrigins[1],
                 kDeviceMakerOrigin, kDownloadsOrigin});
}

bool http_origin_allowed(std::string_view url) {
    const std::string origin = origin_of(url);
    if (origin.empty())
        return false;
    // Whole origins are compared, so another scheme, another port or a longer host that merely
    // begins with an allowed name does not match.
    for (auto allowed : {kMakerOrigin, kNetworkOrigin, kDownloadsOrigin, kAnalyticsOrigins[0],
                         kAnalyticsOrigins[1], kDeviceMakerOrigin})
        if (origin == allowed)
            return true;
    return false;
}

} // namespace voltane::shell
