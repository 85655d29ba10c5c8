// The web origins the shell knows by name: the page's own origin, the command channel, and the
// outside services the interface may reach. Changing a host here changes both the content rules
// of the web view and the HTTP service's allow-list.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace voltane::shell {

// The page's own origin (the embedded interface) and the command channel's origin.
inline constexpr std::string_view kPageOrigin = "voltane://localhost";
inline constexpr std::string_view kIpcOrigin = "ipc://localhost";

// Usage analytics (events and crash reports).
inline constexpr std::array<std::string_view, 2> kAnalyticsOrigins = {
    "https://events.voltane.app", "https://crashes.voltane.app"};
// The device maker's public web site.
inline constexpr std::string_view kDeviceMakerOrigin = "https://teenage.engineering";
// The application maker's web site, its network site and its downloads server.
inline constexpr std::string_view kMakerOrigin = "https://voltane.app";
inline constexpr std::string_view kNetworkOrigin = "https://network.voltane.app";
inline constexpr std::string_view kDownloadsOrigin = "https://downloads.voltane.app";

// The content security policy sent with every page of the embedded interface.
std::string content_security_policy();

// True when `url`'s origin (scheme, host and port) is one the HTTP service may fetch from; any
// path is allowed.
bool http_origin_allowed(std::string_view url);

} // namespace voltane::shell
