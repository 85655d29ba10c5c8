/*
 * Tries each single flip and each pair of adjacent flips in a window from the given position, and
 * offers the tally what then parses strictly with a plausible payload.
 */
#include "support/plain_flip_search.h"

#include <algorithm>

namespace po32recovery {

using namespace voltane::po32;

namespace {

void try_flips(Bits &bits, std::size_t position, uint16_t state, std::vector<std::size_t> flips, PasserTally &tally) {
    for (std::size_t bit : flips) bits[bit] ^= 1;
    auto packet = try_parse(bits, position, state, LookAhead::strict);
    // XOR with 1 undoes itself, so the shared stream is back as received before the next attempt.
    for (std::size_t bit : flips) bits[bit] ^= 1;
    if (packet && payload_plausible(packet->tag, packet->payload)) tally.offer(*packet, std::move(flips));
}

} // namespace

FlipSearchResult plain_flip_search(const BitSource &source, std::size_t position, uint16_t state) {
    PasserTally tally(source);
    // Past the end, the unsigned subtraction for the window would wrap to a huge number.
    if (position >= source.size()) return tally.result();
    Bits bits(source.bits.begin(), source.bits.end());
    const std::size_t window = std::min(bits.size() - position, kRepairWindow);
    for (std::size_t a = 0; a < window; a++) try_flips(bits, position, state, {position + a}, tally);
    for (std::size_t a = 0; a + 1 < window; a++) try_flips(bits, position, state, {position + a, position + a + 1}, tally);
    return tally.result();
}

} // namespace po32recovery
