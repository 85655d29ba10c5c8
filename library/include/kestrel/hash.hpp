/*
** SHA-256 of content, in the two forms the library uses: 64 lower-case hex digits ("hex") in
** memory and object names, and "sha256:" + hex in records and on the command surface.
*/
#pragma once

#include "kestrel/error.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::hash {

inline constexpr std::string_view prefix = "sha256:";
/* Files are hashed and copied in blocks of this size, never read whole. */
inline constexpr std::size_t block_size = 262'144;

struct Digest {
    std::string hex;
    std::uint64_t bytes = 0;
};

/* 64 lower-case hex characters of a 32-byte digest. */
std::string to_hex(std::span<const unsigned char, 32> digest);

/* "sha256:" + hex. */
inline std::string tagged(std::string_view hex) { return std::string(prefix) + std::string(hex); }

/* True when every character is from 0-9 and a-f. */
bool is_lower_hex(std::string_view text);

/* True for exactly 64 characters from 0-9 and a-f: a digest in hex. */
inline bool is_hex(std::string_view text) { return text.size() == 64 && is_lower_hex(text); }

/* The hex part of "sha256:" + 64 lower-case hex digits; anything else is `invalid`
** "not a sha256 hash: {text}". */
Result<std::string> parse(std::string_view text);

std::string hash_bytes(std::span<const unsigned char> bytes);
inline std::string hash_bytes(std::string_view text) {
    return hash_bytes({reinterpret_cast<const unsigned char *>(text.data()), text.size()});
}

/* Hash and length of the file at `path`, opened read-only. Open or read failures are `io`
** (the errno is kept, so a missing file can be told apart). */
Result<Digest> hash_file(const std::filesystem::path &path);

/* Copies everything from `src_fd` to `dst_fd`, feeding each block to the digest before it is
** written; returns hash and length of what was copied. Failures are `io`, naming `what`. */
Result<Digest> copy_hashing(int src_fd, int dst_fd, std::string_view what);

} // namespace kestrel::hash
