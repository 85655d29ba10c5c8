// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /", padded with "="), decoded strictly: the
// text's length is a multiple of 4, padding appears only at the end, and the unused low bits of
// the last character are zero, so every byte string has exactly one accepted text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace voltane::po33 {

// The number of bytes `text` decodes to, or nothing when its length or padding is wrong. Lets a
// caller refuse an oversized chunk before allocating for it.
std::optional<std::size_t> base64_decoded_size(std::string_view text);

// The decoded bytes, or nothing when `text` is not strict padded Base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

} // namespace voltane::po33
