// Reading a damaged packet again from the samples, with the symbol timing shifted in eighths of
// a symbol and the clock stretched in steps of 10 parts per million, for when the recording's
// timing drifted away from the first demodulation.
#pragma once

#include "po32/packet_bits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace voltane::po32 {

struct Redemodulated {
    RecoveredPacket packet; // start relative to the body, as for try_parse
    Bits bits;              // the packet's bits as demodulated again
};

// Where the body sits in the recording: body bit i is decision `body_offset + i`.
struct BodyPlace {
    std::span<const float> samples;
    double sample_rate = 0;
    std::size_t body_offset = 0;
};

// Tries timing offsets -24..24 eighths of a symbol and, within each, clock offsets -60..60 (x10
// ppm) for the packet at body position `position` under register `state`, `remaining` body bits
// from there on. A span counts when it yields at least 48 bits; its first decision has no
// reference, so both values are tried. The first span whose header is valid, whose packet fits,
// which passes its check and whose payload is one the device can send (payload_plausible) is
// answered.
std::optional<Redemodulated> redemodulate(const BodyPlace &place, std::size_t position, std::size_t remaining,
                                          uint16_t state);

} // namespace voltane::po32
