/*
 * Reads the inputs of the PO-33 commands from a request: its bytes, from the body or an earlier
 * upload, and its small numeric headers. Header values pass through printable_header and then
 * parse_decimal, so the commands share one idea of a valid number.
 */
#include "po33/request_input.h"

#include <algorithm>

namespace voltane::po33 {

InputBytes InputBytes::borrowed(std::span<const std::uint8_t> bytes) {
    InputBytes input;
    // Nothing is copied, so the request must outlive this input.
    input.view_ = bytes;
    return input;
}

InputBytes InputBytes::owned(std::vector<std::uint8_t> bytes) {
    InputBytes input;
    input.owned_ = std::move(bytes);
    // The view is set after the move, so that it refers to the buffer this object now owns.
    input.view_ = input.owned_;
    return input;
}

std::optional<std::string> printable_header(const commands::Request &request, std::string_view name) {
    auto value = request.header(name);
    if (!value) return std::nullopt;
    const bool printable = std::all_of(value->begin(), value->end(), [](char c) {
        return c == '\t' || (c >= 0x20 && c <= 0x7E);
    });
    // An unprintable value counts as absent, so callers treat it as if the header had not been
    // sent.
    if (!printable) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max) {
    // One leading plus is accepted: "+7" is 7, while "+" and "++7" are refused.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With a `max` of 255 and a value of 25, digit 5
        // passes because 250 / 10 is 25, but digit 6 fails because 249 / 10 is 24. `max` must be
        // at least 9, or the subtraction could wrap.
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

Result<InputBytes, Po33Error> request_bytes(const commands::Request &request, Uploads &uploads) {
    // A named upload wins over the body, and a bad id is an error, not a reason to fall back to
    // the body.
    if (auto upload = printable_header(request, "po33-upload")) {
        auto id = parse_decimal(*upload, UINT32_MAX);
        if (!id) return fail(make_error("upload", "a bad upload id"));
        auto bytes = uploads.take(static_cast<std::uint32_t>(*id));
        if (!bytes) return fail(bytes.error());
        return InputBytes::owned(std::move(*bytes));
    }
    if (!request.body_is_raw) return fail(make_error("internal", "expected a raw body or an upload"));
    return InputBytes::borrowed(request.body);
}

Result<InputBytes, Po33Error> raw_body(const commands::Request &request, Uploads &uploads) {
    auto input = request_bytes(request, uploads);
    // The size limit applies to uploads and direct bodies alike; an earlier error passes through
    // unchanged.
    if (input && input->bytes().size() > kMaxBackupBodyBytes)
        return fail(make_error("body-invalid", "larger than any backup body"));
    return input;
}

Result<std::uint8_t, Po33Error> header_u8(const commands::Request &request, std::string_view name) {
    auto value = printable_header(request, name);
    auto number = value ? parse_decimal(*value, UINT8_MAX) : std::nullopt;
    if (!number) return fail(make_error("internal", "missing or bad " + std::string(name) + " header"));
    return static_cast<std::uint8_t>(*number);
}

namespace {
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

Result<std::vector<std::uint32_t>, Po33Error> takes_header(const commands::Request &request) {
    auto value = printable_header(request, "po33-takes");
    std::vector<std::uint32_t> ids;
    // No header, or a blank one, means no takes and is not an error.
    if (!value || trim(*value).empty()) return ids;
    std::string_view rest = *value;
    while (true) {
        const auto comma = rest.find(',');
        // Without a further comma, `substr` yields the whole rest. "3, 5" gives 3 and 5, while
        // "3,,5" and "3," fail on the empty piece.
        auto id = parse_decimal(trim(rest.substr(0, comma)), UINT32_MAX);
        if (!id) return fail(make_error("internal", "bad po33-takes header"));
        ids.push_back(static_cast<std::uint32_t>(*id));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (ids.size() > kMaxNamedTakes) return fail(make_error("internal", "too many takes named"));
    return ids;
}

} // namespace voltane::po33
