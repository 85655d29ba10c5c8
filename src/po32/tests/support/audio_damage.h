// Seeded damaged recordings: a short transfer of every kind of packet, damaged once in its
// audio at a random sample inside a random packet. The audit of wrong packets sweeps thousands
// of them; a test rebuilds a case it found from the damage and the seed alone.
#pragma once

#include "support/damage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace po32recovery {

enum class AudioDamage {
    dropout_1ms,          // samples zeroed
    dropout_3ms,
    dropout_5ms,
    click,                // four samples driven to full scale
    inverted_aligned,     // one symbol period negated, on the symbol's own boundaries
    inverted_misaligned,  // one symbol period negated from anywhere
    noise_burst,          // 2 ms of white noise 6 dB below the signal
    half_symbol_removed,  // half a symbol period of samples deleted
    count
};

const char *audio_damage_name(AudioDamage damage);

struct DamagedRecording {
    std::vector<uint8_t> frame;
    std::vector<PacketPlace> places; // the transfer's packets
    std::size_t damaged = 0;         // index of the packet the damage starts in
    std::vector<float> samples;      // at kRate
};

// Two sounds (two patches and a knob each), two patterns and a state, rendered at kRate and
// damaged; everything random is drawn from `seed`.
DamagedRecording damaged_recording(AudioDamage damage, uint32_t seed);

// The packet of `places` a recovered packet starting at decision `start` stands for, or null.
// After samples are deleted the decisions behind them may sit one index early, so a packet
// within two decisions of a place is at that place.
const PacketPlace *place_at(const std::vector<PacketPlace> &places, uint64_t start);

} // namespace po32recovery
