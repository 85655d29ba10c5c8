// JSON parsing that refuses an object holding the same key twice. The stock parser silently keeps
// the last value, which would let a caller's mistake pass unnoticed.
#pragma once

#include "commands/result.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace voltane::commands {

// Parses text as one JSON value. Errors: the parser's message, or "duplicate field `{key}`".
Result<nlohmann::json> parse_json_strict(std::string_view text);

} // namespace voltane::commands
