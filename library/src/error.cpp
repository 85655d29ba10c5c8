/*
 * Gives each error code a stable name and a message text, and builds errors from them. One table,
 * indexed by the numeric value of the code, serves both directions: code to name and text, and
 * name back to code. The Error constructors fill the placeholders of the text with their details,
 * and the one for system calls adds the system's own description.
 */
#include "kestrel/error.hpp"

#include <array>
#include <cstdio>
#include <cstring>

namespace kestrel {

namespace {

struct CodeText {
    std::string_view name;
    std::string_view text; /* "{}" marks where the detail goes */
};

// A row's position is the value of its ErrorCode, so both must be kept in the same order. Too many
// rows don't compile, but a missing one would only leave an empty name and text at the end.
constexpr std::array<CodeText, error_code_count> code_texts{{
    {"not-found", "not found: {}"},
    {"unknown-kind", "unknown kind: {}"},
    {"invalid-name", "invalid name: {}"},
    {"invalid-path", "invalid path: {}"},
    {"name-taken", "name taken: {}"},
    {"slot-occupied", "slot occupied: {}"},
    {"relocation-refused", "this kind cannot be renamed that way: {}"},
    {"invalid-transition", "cannot move an operation from {} to {}"},
    {"recovery-not-verified", "destructive operation has no verified recovery copy"},
    {"recovery-invalid", "recovery copy is not usable: {}"},
    {"hash-mismatch", "content does not match its hash: {}"},
    {"corrupt", "record is damaged: {}"},
    {"locked", "the library is open in another process"},
    {"library-locked", "the library isn't available: {}"},
    {"dialog-missing", "no folder picker: {}"},
    {"busy", "a share sheet is already open: {}"},
    {"share-failed", "the share failed: {}"},
    {"out-of-scope", "path is outside the allowed folders: {}"},
    {"restore-refused", "restore refused: {}"},
    {"held", "entry is held by an unsettled operation: {}"},
    {"invalid", "invalid request: {}"},
    {"io", "io: {}"},
    {"json", "json: {}"},
    {"fault", "injected fault at {}"},
}};

/* Replaces the placeholders of `text` in order by `args`; a text without one stays as it is. */
std::string fill(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Inserted text isn't scanned again, so a detail that itself contains "{}" comes out
        // unchanged. Once the arguments run out, further placeholders are copied as they are.
        if (text.compare(i, 2, "{}") == 0 && next != args.end()) {
            out += *next++;
            // Steps over the closing brace; the loop's own increment passes the opening one.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string_view code_name(ErrorCode code) {
    return code_texts[static_cast<std::size_t>(code)].name;
}

// Matches the whole name exactly, case included; an unknown name gives nullopt.
std::optional<ErrorCode> code_from_name(std::string_view name) {
    for (std::size_t i = 0; i < code_texts.size(); ++i)
        if (code_texts[i].name == name)
            return static_cast<ErrorCode>(i);
    return std::nullopt;
}

std::string in_quotes(std::string_view text) {
    std::string out = "\"";
    // Taken as unsigned, because with a signed char the bytes from 0x80 up would be negative and
    // pass the test for control characters. As it is, UTF-8 sequences go through untouched.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// For a text without a placeholder the detail doesn't show in the message, but the error still
// carries it separately.
Error Error::make(ErrorCode code, std::string_view detail) {
    return Error{code, fill(code_texts[static_cast<std::size_t>(code)].text, {detail}),
                 std::string(detail), 0};
}

Error Error::transition(std::string_view from, std::string_view to) {
    auto code = ErrorCode::InvalidTransition;
    return Error{code, fill(code_texts[static_cast<std::size_t>(code)].text, {from, to}), "", 0};
}

// With "a/b" and ENOENT the message reads "io: a/b: " and then the system's text. The number is
// kept as well, so callers can test it without parsing the message.
Error Error::io(std::string_view what, int err) {
    std::string detail(what);
    detail += ": ";
    detail += std::strerror(err);
    Error e = make(ErrorCode::Io, detail);
    e.os_error = err;
    return e;
}

} // namespace kestrel
