// Recordings for the recovery tests: rendered transfers, the damage real recordings suffer, and
// the decision stream a frame becomes.
#pragma once

#include "po32/bit_stream.h"
#include "po32/packet_bits.h"

#include "po/po32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace po32recovery {

inline constexpr uint32_t kRate = 44100;

// Samples per symbol at kRate.
double samples_per_bit();

// Where each packet of a frame sits: its first bit (an index into the frame's bits, which the
// demodulator's decisions match one for one), its length in bits and the register before it.
struct PacketPlace {
    std::size_t first_bit = 0;
    std::size_t bit_count = 0;
    uint16_t state_before = 0;
    uint16_t tag = 0;
    std::vector<uint8_t> payload;
};
std::vector<PacketPlace> packet_places(const std::vector<uint8_t> &frame);

// The frame's bits, least significant bit of each byte first.
voltane::po32::Bits frame_bits(const std::vector<uint8_t> &frame);

// Damage, each at symbol (frame bit) `bit`:
// one symbol with inverted phase: the two decisions around it flip;
void invert_symbol(std::vector<float> &samples, std::size_t bit);
// a phase slip: everything from this symbol on inverted, so exactly one decision flips;
void slip_phase(std::vector<float> &samples, std::size_t bit);
// silence for `seconds`;
void drop_out(std::vector<float> &samples, std::size_t bit, double seconds);
// a loud click: a short burst far above the signal;
void click(std::vector<float> &samples, std::size_t bit, float level);
// the recording ends here.
void cut(std::vector<float> &samples, std::size_t bit);

} // namespace po32recovery
