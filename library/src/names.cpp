/*
** Display names and member paths: cleaning, folding, numbering and the rules they must pass.
** Unicode normalisation and lower-casing come from utf8proc.
*/
#include "kestrel/names.hpp"

#include "kestrel/ids.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kestrel::names {

namespace {

/* One decoded code point and where its bytes sit in the text. */
struct CodePoint {
    char32_t value;
    std::size_t offset;
    std::size_t length;
};

/* The code points of `text`, or nothing when it is not valid UTF-8. */
std::optional<std::vector<CodePoint>> decode(std::string_view text) {
    std::vector<CodePoint> out;
    const auto *bytes = reinterpret_cast<const utf8proc_uint8_t *>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
        // utf8proc returns a negative count for invalid bytes. Stopping at zero as well guarantees
        // that the loop moves forward on each pass.
        if (n <= 0 || cp < 0)
            return std::nullopt;
        out.push_back({static_cast<char32_t>(cp), at, static_cast<std::size_t>(n)});
        at += static_cast<std::size_t>(n);
    }
    return out;
}

void append_utf8(std::string &out, char32_t c) {
    // Four bytes are enough for any code point in UTF-8.
    utf8proc_uint8_t buffer[4];
    utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
    out.append(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(n));
}

/* NFC of valid UTF-8 `text`; nothing when utf8proc refuses it. */
std::optional<std::string> nfc(std::string_view text) {
    utf8proc_uint8_t *mapped = nullptr;
    utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &mapped,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // utf8proc_map allocates its result with malloc, so it is released with free. Taking ownership
    // before the error check covers both ways out.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    if (n < 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(mapped), static_cast<std::size_t>(n));
}

Error invalid_name(std::string_view name, std::string_view what) {
    return Error::make(ErrorCode::InvalidName, in_quotes(name) + std::string(what));
}

Error invalid_path(std::string_view path, std::string_view reason) {
    return Error::make(ErrorCode::InvalidPath, in_quotes(path) + ": " + std::string(reason));
}

/* Length of the longest prefix of `text` that ends at a character boundary and has at most
** `limit` bytes. */
std::size_t cut_at_boundary(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    // `text[cut]` is the first byte left out. If it is a continuation byte, the cut would split a
    // character, so it moves back. With "aé" (61 C3 A9) and a limit of 2, the byte at 2 is A9, so
    // the cut moves to 1 and only "a" is kept.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

bool is_white_space(char32_t c) {
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    // The byte order mark is trimmed too, although Unicode does not class it as white space. The
    // zero-width space 0x200B is not in this set.
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::optional<std::u32string> code_points(std::string_view text) {
    auto points = decode(text);
    if (!points)
        return std::nullopt;
    std::u32string out;
    for (const CodePoint &p : *points)
        out.push_back(p.value);
    return out;
}

bool is_control(char32_t c) {
    // Covers the control characters below the space, DEL at 0x7F, and the second control block up
    // to 0x9F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

/* `text` without white space at its start (when `front`) and its end (when `back`). */
static std::string trim_edges(std::string_view text, bool front, bool back) {
    auto points = decode(text);
    // Invalid text comes back unchanged, which leaves it to the caller to report: validate does so
    // when nfc refuses it.
    if (!points)
        return std::string(text);
    auto blank = [](const CodePoint &p) { return is_white_space(p.value); };
    // For text that is all white space, trimming both ends gives a begin at the size and an end of
    // 0, so the comparison at the end yields an empty string.
    std::size_t begin = 0, end = text.size();
    if (front) {
        auto first = std::find_if_not(points->begin(), points->end(), blank);
        begin = first == points->end() ? text.size() : first->offset;
    }
    if (back) {
        auto last = std::find_if_not(points->rbegin(), points->rend(), blank);
        end = last == points->rend() ? 0 : last->offset + last->length;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string trim(std::string_view text) {
    return trim_edges(text, true, true);
}

// Returns the trimmed and composed name, which callers should store in place of their input. The
// checks run on that form, so a name of spaces alone counts as empty.
Result<std::string> validate(std::string_view name, std::optional<std::uint32_t> max_bytes) {
    const std::string trimmed = trim(name);
    auto cleaned = nfc(trimmed);
    if (!cleaned)
        return invalid_name(trimmed, " is not valid UTF-8");
    if (cleaned->empty())
        return Error::make(ErrorCode::InvalidName, "the name is empty");
    const auto points = decode(*cleaned);
    for (const CodePoint &p : *points)
        if (p.value == U'/' || p.value == U'\\' || is_control(p.value))
            return invalid_name(*cleaned, " has a slash or a control character");
    // The limit is in bytes and applies after composition: "e" followed by a combining acute
    // accent is three bytes on input but two here.
    if (max_bytes && cleaned->size() > *max_bytes)
        return invalid_name(*cleaned, " is longer than " + std::to_string(*max_bytes) + " bytes");
    return std::move(*cleaned);
}

// Makes a key for comparing names, not for display. It does not fail: invalid UTF-8 is first
// replaced by its lossy form.
std::string fold(std::string_view text, bool case_insensitive) {
    std::optional<std::string> valid = nfc(text);
    std::string normal = valid ? std::move(*valid) : nfc(lossy_utf8(text)).value_or(std::string());
    if (!case_insensitive)
        return normal;
    std::string lower;
    lower.reserve(normal.size());
    const auto points = decode(normal);
    // Each code point maps to exactly one other, so "ß" stays as it is and does not become "ss".
    for (const CodePoint &p : *points)
        append_utf8(
            lower, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(p.value))));
    return lower;
}

std::string numbered(std::string_view base, std::string_view extension, std::uint64_t n,
                     std::optional<std::uint32_t> max_bytes) {
    const std::string suffix = " " + std::to_string(n) + std::string(extension);
    std::string_view kept = base;
    if (max_bytes) {
        // The suffix is kept whole and the base gives way. For "Holiday", ".jpg", 2 and a limit of
        // 10, the suffix " 2.jpg" takes 6 bytes, leaving 4, so the result is "Holi 2.jpg". The
        // comparison keeps the unsigned subtraction from wrapping.
        const std::size_t room = *max_bytes > suffix.size() ? *max_bytes - suffix.size() : 0;
        kept = base.substr(0, cut_at_boundary(base, room));
    }
    /* Only the end is trimmed: cutting may have left a space there, and "Kit  2" would read
    ** as a different name from "Kit 2". */
    return trim_edges(kept, false, true) + suffix;
}

Status validate_member_path(std::string_view path) {
    if (path.empty())
        return invalid_path(path, "empty");
    // A backslash separates folders on Windows and a colon follows a drive letter there, so either
    // could give the path another meaning.
    if (path.front() == '/' || path.find_first_of("\\:") != std::string_view::npos)
        return invalid_path(path, "must be relative with forward slashes");
    auto points = decode(path);
    if (!points)
        return invalid_path(path, "not valid UTF-8");
    if (std::any_of(points->begin(), points->end(),
                    [](const CodePoint &p) { return is_control(p.value); }))
        return invalid_path(path, "control character");
    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        // For the last segment `slash` is npos, and substr limits the huge length to the end of
        // the text. "a//b" and "a/" each produce an empty segment, which the next loop refuses.
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    for (std::string_view segment : segments)
        if (segment.empty() || segment == "." || segment == "..")
            return invalid_path(path, "empty, `.` or `..` segment");
    // Calling back() is valid because empty segments were refused above. Windows drops trailing
    // spaces and full stops, so "a." and "a" would meet on one file there.
    for (std::string_view segment : segments)
        if (segment.back() == ' ' || segment.back() == '.')
            return invalid_path(path, "a segment ends with a space or a full stop");
    return {};
}

} // namespace kestrel::names
