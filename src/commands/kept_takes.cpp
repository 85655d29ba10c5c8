/*
 * Parses the text that names a kept recording, then fetches its samples through the KeptTakes
 * registered in AppState. Parsing checks only the form and the order of the two frames; whether
 * the take exists and holds them is left to first_channel.
 */
#include "commands/kept_takes.h"

#include <charconv>
#include <string>

namespace voltane::commands {

namespace {

bool parse_number(std::string_view text, auto &number) {
    // from_chars stops at the first character that doesn't fit, so the end is compared too: "7x"
    // is refused, as is a number too large for the type.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

Result<KeptTakeRef> parse_kept_take_ref(std::string_view text) {
    const auto malformed = [&] {
        return fail("invalid value: string \"" + std::string(text) +
                    "\", expected a kept take as ID or ID:START-END for `audio-take`");
    };
    KeptTakeRef take;
    const std::size_t colon = text.find(':');
    // Without a colon, npos as the length takes the whole text, so "7" is all id.
    if (!parse_number(text.substr(0, colon), take.id)) return malformed();
    if (colon == std::string_view::npos) return take;
    const std::string_view span = text.substr(colon + 1);
    const std::size_t dash = span.find('-');
    FrameSpan frames;
    if (dash == std::string_view::npos || !parse_number(span.substr(0, dash), frames.start) ||
        !parse_number(span.substr(dash + 1), frames.end))
        return malformed();
    // Equal frames pass: "7:5-5" is an empty span.
    if (frames.end < frames.start)
        return fail("frames " + std::string(span) + " of audio take " + std::to_string(take.id) +
                    " end before they start");
    take.frames = frames;
    return take;
}

Result<SampleInput> read_kept_take(AppState &state, const KeptTakeRef &take) {
    const KeptTakes *kept = state.find<KeptTakes>();
    if (kept == nullptr)
        return fail("audio take " + std::to_string(take.id) + " isn't kept: this program keeps no recordings");
    return kept->first_channel(take);
}

} // namespace voltane::commands
