/*
** Record ids: random version-4 UUIDs in canonical form (36 characters, lower-case hex,
** hyphenated 8-4-4-4-12).
*/
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

/* A new random (version 4) UUID in canonical form. */
std::string new_uuid();

/* True when `text` parses as a UUID and prints back byte for byte identical. */
bool is_canonical_uuid(std::string_view text);

/* `bytes` with every invalid UTF-8 sequence replaced by U+FFFD, for labels built from file
** names that the operating system hands over as raw bytes. */
std::string lossy_utf8(std::string_view bytes);

} // namespace kestrel
