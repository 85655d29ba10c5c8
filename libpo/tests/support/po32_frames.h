// Helpers shared by the PO-32 tests: building frames from packets, collecting what a frame walk
// delivers, and random records for round-trip tests.
#pragma once

#include "po/po32.h"

#include <cstdint>
#include <random>
#include <vector>

namespace po32test {

// Encodes `record` as a packet of `tag`; fails the calling test on a bad status.
po32_packet encode(uint16_t tag, const void *record);

// Builds a finished frame holding `packets` in order.
std::vector<uint8_t> build_frame(const std::vector<po32_packet> &packets);

// What a frame walk delivered, with its status.
struct Walk {
    int32_t status = 0;
    std::vector<po32_packet> packets;
    po32_tail tail{};
};
Walk walk_frame(const std::vector<uint8_t> &frame);

// Random records. Every field stays inside its valid range so that a round trip reproduces it.
po32_patch random_patch(std::mt19937 &rng);
po32_pattern random_pattern(std::mt19937 &rng);
po32_state random_state(std::mt19937 &rng);
po32_knob random_knob(std::mt19937 &rng);
po32_marker random_marker(std::mt19937 &rng);

// A kit as the application sends it: for each of the 16 instruments two patches and a knob.
std::vector<po32_packet> full_kit_packets(std::mt19937 &rng);

// Everything a full device state carries: a kit, 16 patterns and a state record.
std::vector<po32_packet> full_state_packets(std::mt19937 &rng);

} // namespace po32test
