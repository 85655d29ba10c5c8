/*
 * Decodes Base64 text through a lookup table built at compile time. The length check comes first
 * and gives the size to reserve; each character then adds six bits to a small accumulator, and a
 * byte leaves it whenever eight are held.
 */
#include "po33/base64.h"

#include <array>

namespace voltane::po33 {

namespace {

constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> make_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(kInvalid);
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; i++) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto kTable = make_table();

std::size_t padding_of(std::string_view text) {
    if (text.ends_with("==")) return 2;
    if (text.ends_with("=")) return 1;
    return 0;
}

} // namespace

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Padded text of a valid length has at least four characters, so this can't go below zero:
    // "TQ==" gives 3 - 2 = 1. Empty text gives 0.
    return text.size() / 4 * 3 - padding_of(text);
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    auto size = base64_decoded_size(text);
    if (!size) return std::nullopt;
    const std::size_t padding = padding_of(text);
    const std::size_t symbols = text.size() - padding;
    std::vector<std::uint8_t> out;
    out.reserve(*size);
    std::uint32_t bits = 0;
    int held = 0; // bits waiting in `bits`
    for (std::size_t i = 0; i < symbols; i++) {
        // The cast keeps the index within 0..255 where char is signed.
        const std::int8_t value = kTable[static_cast<unsigned char>(text[i])];
        if (value == kInvalid) return std::nullopt; // also a "=" before the end
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> held));
            // Drops the bits just written. Over four characters the held count goes 6, 12 to 4, 10
            // to 2, 8 to 0.
            bits &= (1u << held) - 1;
        }
    }
    // Padding leaves 2 (one "=") or 4 ("==") bits over; they must be zero.
    if (bits != 0) return std::nullopt;
    return out;
}

} // namespace voltane::po33
