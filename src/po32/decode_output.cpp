/*
 * Gathers the contents of decoded packets in a PacketCollector and then turns the collector into
 * the JSON answer. Packets come in one at a time, directly or through the C callback, and the tag
 * selects how the payload is decoded. Patches, patterns and knobs are appended in arrival order,
 * while a later state replaces an earlier one. A payload that fails to decode leaves the collector
 * unchanged, so the JSON holds only what decoded successfully.
 */
#include "po32/decode_output.h"

#include "po32/json_forms.h"

namespace voltane::po32 {

using nlohmann::ordered_json;

namespace {

// Turns the fixed grid of slots into a list of the occupied ones. A pattern with no triggers is
// still collected, with an empty step list.
void collect_pattern(const po32_pattern &pattern, PacketCollector &collector) {
    DecodedPattern decoded;
    decoded.pattern_number = pattern.pattern_number;
    // Lane by lane, and step by step within a lane: the order the slots are stored in.
    for (int slot = 0; slot < PO32_PATTERN_SLOTS; slot++) {
        const po32_trigger &trigger = pattern.triggers[slot];
        // Instrument 0 marks an empty slot.
        if (trigger.instrument == 0) continue;
        DecodedPatternStep step;
        // The remainder drops the lane: slot PO32_STEP_COUNT + 3 lies in the second lane and gives
        // step 3. Steps from different lanes can therefore share a number and are told apart by
        // their instrument.
        step.step = static_cast<uint8_t>(slot % PO32_STEP_COUNT);
        step.instrument = trigger.instrument;
        // A stored fill rate of 0 is reported as 1, so the interface never receives 0.
        step.fill_rate = trigger.fill_rate == 0 ? 1 : trigger.fill_rate;
        step.accent = trigger.accent != 0;
        float morph = 0;
        // When the pair has no morph value the field stays unset, which pattern_json writes as
        // null and not as 0.
        if (po32_morph_pair_value(pattern.morph[slot], &morph)) step.morph = morph;
        decoded.steps.push_back(step);
    }
    collector.patterns.push_back(std::move(decoded));
}

void collect_state(const po32_state &state, PacketCollector &collector) {
    DecodedState decoded;
    decoded.tempo = state.tempo;
    decoded.swing_times12 = state.swing;
    // Copies only the first chain_length entries, so a length of 0 gives an empty list; the length
    // must not exceed the chain array.
    decoded.pattern_numbers.assign(state.chain, state.chain + state.chain_length);
    for (int i = 0; i < PO32_INSTRUMENT_COUNT; i++) decoded.morph_bytes[i] = state.morph[i].value;
    collector.state = std::move(decoded);
}

ordered_json patch_json(const DecodedPatch &patch) {
    return {{"instrument", patch.instrument}, {"side", patch.side}, {"params", to_json(patch.params)}};
}

ordered_json pattern_json(const DecodedPattern &pattern) {
    // Created explicitly as an array, because a default-constructed value would print as null for
    // a pattern without steps.
    ordered_json steps = ordered_json::array();
    for (const auto &step : pattern.steps) {
        steps.push_back({{"step", step.step},
                         {"instrument", step.instrument},
                         {"fillRate", step.fill_rate},
                         {"accent", step.accent},
                         {"morph", step.morph ? float_number(*step.morph) : ordered_json(nullptr)}});
    }
    return {{"patternNumber", pattern.pattern_number}, {"steps", std::move(steps)}};
}

ordered_json state_json(const std::optional<DecodedState> &state) {
    if (!state) return nullptr;
    return {{"tempo", state->tempo},
            {"swingTimes12", state->swing_times12},
            {"patternNumbers", state->pattern_numbers},
            {"morphBytes", state->morph_bytes}};
}

} // namespace

// In each case the struct must be the one belonging to the tag, since the decoder fills it through
// the pointer. Nothing is added to the collector until decoding has returned PO32_OK.
void collect_packet(uint16_t tag, const uint8_t *payload, std::size_t length, PacketCollector &collector) {
    switch (tag) {
    case PO32_TAG_PATCH: {
        po32_patch patch{};
        if (po32_packet_decode(tag, payload, length, &patch) != PO32_OK) return;
        collector.patches.push_back({patch.instrument, patch.side, patch.params});
        return;
    }
    case PO32_TAG_PATTERN: {
        po32_pattern pattern{};
        if (po32_packet_decode(tag, payload, length, &pattern) != PO32_OK) return;
        collect_pattern(pattern, collector);
        return;
    }
    case PO32_TAG_STATE: {
        po32_state state{};
        if (po32_packet_decode(tag, payload, length, &state) != PO32_OK) return;
        collect_state(state, collector);
        return;
    }
    case PO32_TAG_KNOB: {
        po32_knob knob{};
        if (po32_packet_decode(tag, payload, length, &knob) != PO32_OK) return;
        collector.knobs.push_back({knob.instrument, knob.kind, knob.value});
        return;
    }
    default: return; // markers, the unnamed tag and anything else carry nothing for the interface
    }
}

// The context must point to a live PacketCollector, as the cast cannot check it. The return value
// is 0 even when the packet was skipped, so the caller is not told of it.
int collect_packets_cb(const po32_packet *packet, void *context) {
    collect_packet(packet->tag, packet->payload, static_cast<std::size_t>(packet->length),
                   *static_cast<PacketCollector *>(context));
    return 0;
}

// The packet count is supplied by the caller and not derived from the collector, so it can exceed
// the number of entries listed.
ordered_json decode_output_json(uint32_t packet_count, bool done, const PacketCollector &collector,
                                const std::optional<RecoveryCounters> &recovery) {
    ordered_json out = ordered_json::object();
    out["packetCount"] = packet_count;
    out["done"] = done;
    out["patches"] = ordered_json::array();
    for (const auto &patch : collector.patches) out["patches"].push_back(patch_json(patch));
    out["patterns"] = ordered_json::array();
    for (const auto &pattern : collector.patterns) out["patterns"].push_back(pattern_json(pattern));
    out["state"] = state_json(collector.state);
    out["knobs"] = ordered_json::array();
    for (const auto &knob : collector.knobs) {
        // Any kind other than PO32_KNOB_PITCH is labelled "morph".
        out["knobs"].push_back({{"instrument", knob.instrument},
                                {"kind", knob.kind == PO32_KNOB_PITCH ? "pitch" : "morph"},
                                {"value", knob.value}});
    }
    if (recovery) {
        out["recovery"] = {{"repairedBits", recovery->repaired_bits},
                           {"redemodulated", recovery->redemodulated},
                           {"skippedEvents", recovery->skipped_events},
                           {"unknownPackets", recovery->unknown_packets},
                           {"foundTail", recovery->found_tail}};
    } else {
        // The key is written even without recovery counters, so readers can test for null instead
        // of a missing key.
        out["recovery"] = nullptr;
    }
    return out;
}

} // namespace voltane::po32
