/*
** Naming rules: what a display name or a member path may be, how names are compared, and how
** a taken name is numbered.
**
** Names are cleaned (outer white space removed, Unicode NFC) and the cleaned form is what gets
** stored. Names are compared after folding: NFC, then lower-casing where the kind compares names
** case-insensitively. Tags, search text and member paths are always folded case-insensitively.
** All text is UTF-8.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/types.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class Library;

namespace names {

/* True for the code points of Unicode's White_Space property and for U+FEFF (a byte-order mark
** pasted along with a name is as invisible as a space). */
bool is_white_space(char32_t c);

/* True for the characters below U+0020 and from U+007F to U+009F. */
bool is_control(char32_t c);

/* The code points of UTF-8 `text`, or nothing when it is not valid UTF-8. */
std::optional<std::u32string> code_points(std::string_view text);

/* `text` without leading and trailing white space (as `is_white_space` defines it). Invalid
** UTF-8 is left as it is. */
std::string trim(std::string_view text);

/*
** The stored form of a display name: `name` trimmed and normalised to NFC. Fails with
** `invalid-name`:
**   "the name is empty"                                   nothing left after trimming
**   "{name} has a slash or a control character"           "/", "\" or a control character
**   "{name} is longer than {limit} bytes"                 UTF-8 length above `max_bytes`
**   "{name} is not valid UTF-8"                           bytes that are not UTF-8
** with the cleaned name in double quotes. No `max_bytes`: no length limit.
*/
Result<std::string> validate(std::string_view name, std::optional<std::uint32_t> max_bytes);

/*
** The form in which names are compared: NFC, then Unicode lower-casing when
** `case_insensitive`. Bytes that are not UTF-8 are replaced by U+FFFD first, so folding never
** fails.
*/
std::string fold(std::string_view text, bool case_insensitive);

/*
** The n-th numbered variant of a name: `base`, then the suffix " {n}{extension}". With a
** `max_bytes` limit the base is first cut back at a character boundary so that base and suffix
** fit; trailing white space of the base is removed in any case. ("Kit", "", 2) gives "Kit 2";
** ("kick", ".wav", 3) gives "kick 3.wav". When even the suffix alone does not fit, the base
** is empty and the result begins with a space: callers treat that as "no more candidates".
*/
std::string numbered(std::string_view base, std::string_view extension, std::uint64_t n,
                     std::optional<std::uint32_t> max_bytes);

/*
** Checks a member path (a relative path inside an asset, forward slashes). Failures are
** `invalid-path` "{path}: {reason}" with the path in double quotes, tested in this order:
**   "empty"
**   "must be relative with forward slashes"        begins with "/", or has "\" or ":"
**   "not valid UTF-8"
**   "control character"
**   "empty, `.` or `..` segment"
**   "a segment ends with a space or a full stop"
*/
Status validate_member_path(std::string_view path);

} // namespace names

/*
** Checks the member inputs of a request before anything is touched:
**   - at least one input (`invalid` "an asset needs at least one member");
**   - each member path is valid and, folded, not repeated (`invalid-path` "{} appears twice");
**   - a file source is absolute (`invalid-path` "source {} is not absolute");
**   - a staged upload has a canonical UUID id (`invalid` "staged upload id {}") and its file
**     exists (`not-found` "staged upload {}");
**   - a move is allowed only when `moves_allowed` (`invalid` "{path}: only a binned app item or
**     a legacy entry can move a file"), is absolute, does not lie inside the library
**     (`invalid-path` "{} is inside the library"), exists (`not-found` "source {}") and is a
**     regular file, links not followed (`invalid-path` "source {} is not a plain file");
**   - no two moves share a source (`invalid-path` "{} moves twice");
**   - no folded member path is a folder prefix of another (`invalid-path` "{} is inside another
**     member's path", naming the inner one).
** The first failure is returned.
*/
Status check_member_inputs(const Library &library, const std::vector<MemberInput> &inputs,
                           bool moves_allowed);

} // namespace kestrel
