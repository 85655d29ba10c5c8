// Finding where packets make sense again after damage that neither flips nor a second
// demodulation could mend.
//
// A packet's two check bytes are whitened with the register they belong to: the first goes out
// as twice the register's low byte l, the second as its high byte m plus the low byte of the
// register after l. Any two bytes that fit that shape name a register (m, l) from which the
// next packet can be read, so the stream itself tells the decoder its state again.
#pragma once

#include "po32/bit_stream.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace voltane::po32 {

struct Resync {
    std::size_t position = 0; // where reading resumes: just after the two check bytes
    uint16_t state = 0;       // the register there
};

// Scans bit positions q from `position` + 40 while q < min(position + 4000, stream length) - 40
// for a check-byte pair at q whose register lets a packet (strict look-ahead) or the tail be
// read at q + 16. Answers the first such q, l, m, in that order of preference.
std::optional<Resync> find_resync(const BitSource &source, std::size_t position);

} // namespace voltane::po32
