// The one error form of the PO-33 commands: {"code", "detail"[, "take"]}. The code is stable so
// the interface can react to it; the detail is the text the user is shown; the take id, present
// only when the error concerns a kept take, lets the next take name this one.
#pragma once

#include "commands/response.h"

#include <cstdint>
#include <optional>
#include <string>

namespace voltane::po33 {

struct Po33Error {
    std::string code;
    std::string detail;
    std::optional<std::uint32_t> take;

    // The same error, now about the kept take `id`.
    Po33Error with_take(std::uint32_t id) const;
    // The error as the command answers it.
    commands::JsonError to_answer() const;
};

Po33Error make_error(std::string code, std::string detail);

// The error of a failed library call: its code by status (anything unknown is "internal") and
// the status message as the detail.
Po33Error from_status(std::int32_t status);

// The stable code of a library status.
const char *code_of_status(std::int32_t status);

} // namespace voltane::po33
