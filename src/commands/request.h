// One command call as it arrives from the page or from voltane-cli.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::commands {

struct Request {
    std::string name;
    // Named arguments, when the body was JSON. Null for a raw body.
    nlohmann::json args = nlohmann::json::object();
    // The raw body (recordings, backup bodies, float32 samples) when it was not JSON.
    std::vector<std::uint8_t> body;
    bool body_is_raw = false;
    // String headers; names are kept lower-case because HTTP header names are case-insensitive
    // and the web view may change their case.
    std::map<std::string, std::string> headers;

    void set_header(std::string_view name, std::string value);
    // Case-insensitive lookup.
    std::optional<std::string> header(std::string_view name) const;
};

} // namespace voltane::commands
