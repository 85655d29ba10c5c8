// What every PO-33 command handler shares: answering every failure, including a thrown one and a
// bad argument, as one Po33Error, and reaching the long-lived state objects.
#pragma once

#include "commands/app_state.h"
#include "commands/command_table.h"
#include "commands/json_decode.h"
#include "po33/error.h"

#include <exception>
#include <string_view>
#include <utility>

namespace voltane::po33 {

using CommandResult = Result<commands::Response, Po33Error>;

// A successful answer of any form.
inline CommandResult answered(commands::Response response) { return response; }

// Wraps a body returning CommandResult into a table handler. An exception escaping the body (a
// failed allocation, a library bug) becomes "internal" with its text, so the interface still gets
// the one error form it expects.
template <class Body> commands::Handler po33_handler(Body body) {
    return [body](const commands::Request &request, commands::AppState &state) -> commands::Response {
        try {
            CommandResult result = body(request, state);
            if (!result) return result.error().to_answer();
            return std::move(result).value();
        } catch (const std::exception &error) {
            return make_error("internal", error.what()).to_answer();
        }
    };
}

// A named JSON argument; a missing or ill-typed one is "internal" with the decoder's message
// ("missing field `id`", "invalid value: …").
template <class T>
Result<T, Po33Error> argument(const commands::Request &request, std::string_view key, commands::Decoder<T> decode) {
    auto value = commands::decode_field<T>(request.args, "", key, decode);
    if (!value) return fail(make_error("internal", value.error()));
    return std::move(value).value();
}

} // namespace voltane::po33
