// Small text helpers shared by the shell's commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voltane::shell {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Decodes %XX escapes (as written by encodeURIComponent). Null when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text);

} // namespace voltane::shell
