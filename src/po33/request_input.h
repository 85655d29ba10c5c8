// What a PO-33 command reads from its request: the large input (raw body or staged upload) and
// the small headers ("po33-upload", "po33-takes", "po33-selector", "po33-kind").
//
// Header values must be printable ASCII or tab; any other value is treated as if the header were
// absent, so a mangled header can never be half-read.
#pragma once

#include "commands/request.h"
#include "commands/result.h"
#include "po33/error.h"
#include "po33/upload.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::po33 {

// A body larger than this cannot be a backup body (the device's whole memory coded).
inline constexpr std::uint64_t kMaxBackupBodyBytes = 16777216;
// A merge names at most this many kept takes besides the new one.
inline constexpr std::size_t kMaxNamedTakes = 3;

// The large input of a command. It either points into the request's raw body or owns the bytes
// taken from a staged upload; it must not outlive the request.
class InputBytes {
  public:
    static InputBytes borrowed(std::span<const std::uint8_t> bytes);
    static InputBytes owned(std::vector<std::uint8_t> bytes);
    // Moving keeps the view valid (a moved vector keeps its buffer); a copy would not.
    InputBytes(InputBytes &&) = default;
    InputBytes &operator=(InputBytes &&) = default;
    InputBytes(const InputBytes &) = delete;
    InputBytes &operator=(const InputBytes &) = delete;
    std::span<const std::uint8_t> bytes() const { return view_; }

  private:
    InputBytes() = default;
    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> view_;
};

// The header's value when present and printable.
std::optional<std::string> printable_header(const commands::Request &request, std::string_view name);

// A decimal number made of digits after an optional "+", at most `max`; nothing otherwise.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max);

// The command's large input: the upload named by "po33-upload" (removed from `uploads`), else the
// raw body. Errors "upload" (bad id, no such upload, incomplete upload) and "internal" when the
// request carried JSON arguments instead.
Result<InputBytes, Po33Error> request_bytes(const commands::Request &request, Uploads &uploads);

// request_bytes for a backup body: also refuses, before anything reads it, an input larger than
// any backup body ("body-invalid").
Result<InputBytes, Po33Error> raw_body(const commands::Request &request, Uploads &uploads);

// A small numeric header such as "po33-selector". Absent or not a decimal u8: "internal" /
// "missing or bad {name} header".
Result<std::uint8_t, Po33Error> header_u8(const commands::Request &request, std::string_view name);

// The ids of "po33-takes": comma-separated decimal u32, each part trimmed of spaces and tabs.
// Absent or blank gives no ids. Errors "internal": a bad part, or more than three ids.
Result<std::vector<std::uint32_t>, Po33Error> takes_header(const commands::Request &request);

} // namespace voltane::po33
