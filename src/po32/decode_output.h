// Collecting decoded packets into the records the interface receives, and the JSON form of a
// decode result.
#pragma once

#include "po32/records.h"

#include "po/po32.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace voltane::po32 {

struct DecodedPatch {
    uint8_t instrument = 0; // 1..16
    int32_t side = 0;       // 0 or 1
    Params params{};
};

struct DecodedPatternStep {
    uint8_t step = 0;
    uint8_t instrument = 0;
    uint8_t fill_rate = 1;
    bool accent = false;
    std::optional<float> morph;
};

struct DecodedPattern {
    uint8_t pattern_number = 0;
    std::vector<DecodedPatternStep> steps;
};

struct DecodedState {
    uint8_t tempo = 0;
    uint8_t swing_times12 = 0;
    std::vector<uint8_t> pattern_numbers; // the chain
    std::array<uint8_t, PO32_INSTRUMENT_COUNT> morph_bytes{};
};

struct DecodedKnob {
    uint8_t instrument = 0;
    int32_t kind = PO32_KNOB_PITCH;
    uint8_t value = 0;
};

// Decoded packets in arrival order. A later state replaces an earlier one.
struct PacketCollector {
    std::vector<DecodedPatch> patches;
    std::vector<DecodedPattern> patterns;
    std::optional<DecodedState> state;
    std::vector<DecodedKnob> knobs;

    // What counts as data when two decodes are compared: patches, patterns and the state.
    std::size_t data_count() const { return patches.size() + patterns.size() + (state ? 1 : 0); }
};

// Decodes one packet into the collector; a packet that fails to decode, a marker and tags
// without meaning add nothing.
void collect_packet(uint16_t tag, const uint8_t *payload, std::size_t length, PacketCollector &collector);

// The frame-walk callback form of collect_packet (context: a PacketCollector); always continues.
int collect_packets_cb(const po32_packet *packet, void *context);

// How a recovered result was obtained, reported with it.
struct RecoveryCounters {
    uint32_t repaired_bits = 0;
    uint32_t redemodulated = 0;
    uint32_t skipped_events = 0;
    uint32_t unknown_packets = 0;
    bool found_tail = false;
};

// The JSON form of a decode result, keys in the order the interface reads them.
nlohmann::ordered_json decode_output_json(uint32_t packet_count, bool done, const PacketCollector &collector,
                                          const std::optional<RecoveryCounters> &recovery);

} // namespace voltane::po32
