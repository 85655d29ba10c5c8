/*
 * Keeps request headers under lower-cased names, so "SampleRate" and "sampleRate" reach the same
 * entry and setting either again replaces its value.
 */
#include "commands/request.h"

#include <algorithm>
#include <cctype>

namespace voltane::commands {

namespace {
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
} // namespace

void Request::set_header(std::string_view name, std::string value) {
    headers[lower(name)] = std::move(value);
}

std::optional<std::string> Request::header(std::string_view name) const {
    auto found = headers.find(lower(name));
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

} // namespace voltane::commands
