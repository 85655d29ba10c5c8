// Repairing a damaged packet by flipping decisions back.
//
// Damage in a DPSK recording shows up in two shapes: a single wrong decision, and two adjacent
// wrong decisions (one inverted symbol spoils its comparison with both neighbours). The search
// tries exactly those shapes near the packet, singles first, then adjacent pairs.
//
// A flip set is only a guess that happens to satisfy a 16-bit check. Trying thousands of guesses
// against that check lets wrong ones through by coincidence, so a guess is believed only when
//   - its payload is one the device can send (payload_plausible),
//   - its flips lie where the recording was damaged, when the demodulation saw where that was
//     (flips_fit_damage), and
//   - no other guess of the search passes with a different packet (it is unambiguous).
// The last rule makes the answer right whenever the real damage has one of the two shapes:
// the true flip set always passes, so any coincidental one makes the search ambiguous. Pairs
// further apart are not tried: with some 26,000 (patch) to 110,000 (pattern) such pairs, about
// 0.4 to 1.7 coincidental passes per packet are expected, so a lone pass there is wrong about as
// often as it is right. Such packets are left to demodulating again and resynchronising.
#pragma once

#include "po32/packet_bits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace voltane::po32 {

// How many decisions from the packet's start the search may flip.
inline constexpr std::size_t kRepairWindow = 1728;

struct FlipRepair {
    RecoveredPacket packet;
    std::vector<std::size_t> flips; // positions in the searched stream, ascending
    bool operator==(const FlipRepair &) const = default;
};

struct FlipSearchResult {
    std::optional<FlipRepair> repair;
    bool ambiguous = false; // guesses passed with different packets; none was taken
    bool operator==(const FlipSearchResult &) const = default;
};

// Searches the flips that make a packet readable at `position` under register `state` (strict
// look-ahead), singles then adjacent pairs within the window, and answers the first passing
// plausible one when it is unambiguous. The stream is not changed.
FlipSearchResult search_flip_repair(const BitSource &source, std::size_t position, uint16_t state);

// A search with the contract of search_flip_repair (the recovery decoder takes one as a
// parameter so that another implementation can be checked against it).
using FlipSearch = FlipSearchResult (*)(const BitSource &source, std::size_t position, uint16_t state);

// Whether a guess flipping `flips` agrees with where the recording was damaged, for a packet
// over decisions [first, end) of `source`. When some of those decisions are unreliable (made on
// almost no signal, as in a dropout), that is where the damage is: every flip must be an
// unreliable decision or next to one. A dropout spoils several decisions in a row, so its true
// repair often needs more flips than the search tries; a guess elsewhere in the packet then
// passes only by coincidence. Without unreliable decisions (no reliabilities at all, or damage
// that leaves strong but wrong decisions, like an inverted symbol) every guess fits.
bool flips_fit_damage(const BitSource &source, std::size_t first, std::size_t end, std::span<const std::size_t> flips);

// The acceptance rule shared by every implementation of the search: offer passing, plausible
// guesses in search order. A guess that does not fit the damage (flips_fit_damage) is dropped
// as though it had not passed: it is no candidate, so it cannot make the search ambiguous
// either. Of the rest, the first is kept, and one with a different packet makes the search
// ambiguous (it may stop there).
class PasserTally {
  public:
    explicit PasserTally(const BitSource &source) : source_(source) {}

    void offer(const RecoveredPacket &packet, std::vector<std::size_t> flips);
    bool ambiguous() const { return ambiguous_; }
    FlipSearchResult result() const;

  private:
    const BitSource &source_;
    std::optional<FlipRepair> first_;
    bool ambiguous_ = false;
};

} // namespace voltane::po32
