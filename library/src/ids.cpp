/*
 * Makes random UUIDs, checks UUID text and turns arbitrary bytes into valid UTF-8. The functions
 * share no state. Both UUID functions use libuuid's lowercase form, 36 characters plus a
 * terminating NUL.
 */
#include "kestrel/ids.hpp"

#include <uuid/uuid.h>

namespace kestrel {

std::string new_uuid() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_lower(raw, text);
    return text;
}

bool is_canonical_uuid(std::string_view text) {
    if (text.size() != 36)
        return false;
    std::string copy(text);
    uuid_t raw;
    if (uuid_parse(copy.c_str(), raw) != 0)
        return false;
    char printed[37];
    // uuid_parse also takes uppercase, so the value is printed again and compared: only the
    // lowercase spelling passes.
    uuid_unparse_lower(raw, printed);
    return copy == printed;
}

std::string lossy_utf8(std::string_view bytes) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length: 0xC3 >> 5 is 6, so 2. A stray continuation byte such as
        // 0x82 fits no case and gets 0.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                             : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && length > 1) {
            /* Refuse overlong forms, surrogates and values past U+10FFFF. */
            auto b1 = static_cast<unsigned char>(bytes[i + 1]);
            valid = !(length == 2 && lead < 0xC2) && !(length == 3 && lead == 0xE0 && b1 < 0xA0) &&
                    !(length == 3 && lead == 0xED && b1 >= 0xA0) &&
                    !(length == 4 && lead == 0xF0 && b1 < 0x90) &&
                    !(length == 4 && (lead > 0xF4 || (lead == 0xF4 && b1 >= 0x90)));
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append(replacement);
            // Skipping one byte keeps a good character that follows a bad lead. A cut-off E2 82
            // yields two replacements.
            i += 1;
        }
    }
    return out;
}

} // namespace kestrel
