// Combining the recoveries of several recordings ("takes") of one transfer into one result.
//
// Each part of a transfer that can be recognised across takes (a patch end, a pattern, the
// state) gets a key. Takes are lined up by these keys: where a take read two parts with nothing
// lost between them, it witnesses that they are neighbours; the order of all parts comes from
// every take's sequence of keys. Contradictions refuse the merge instead of guessing, and the
// junctions that no take read intact are reported as missing.
#pragma once

#include "po32/recover.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace voltane::po32 {

enum class KeyKind : uint8_t { patch = 0, pattern = 1, state = 2 };

// Identifies a part of a transfer across takes.
struct PacketKey {
    KeyKind kind = KeyKind::patch;
    uint8_t a = 0; // patch: instrument 1..16; pattern: its number; state: first payload byte
    uint8_t b = 0; // patch: side 0 or 1
    bool operator==(const PacketKey &) const = default;
};

struct PacketKeyHash {
    std::size_t operator()(const PacketKey &key) const {
        return static_cast<std::size_t>(key.kind) << 16 | std::size_t{key.a} << 8 | key.b;
    }
};

// The key of a packet, or nothing for packets that take no part in merging: knobs, markers,
// unknown tags, patches with an unknown side code and empty payloads.
std::optional<PacketKey> packet_key(uint16_t tag, std::span<const uint8_t> payload);

struct Refusal {
    enum class Reason { takes_disagree, repairs_disagree, repeated_in_take };
    Reason reason = Reason::takes_disagree;
    std::optional<PacketKey> key;
    std::size_t take = 0; // for repeated_in_take
    bool operator==(const Refusal &) const = default;
};

// A junction of the merged order no take read intact; nothing means the start or the end.
struct MissingSpan {
    std::optional<PacketKey> after;
    std::optional<PacketKey> before;
    bool operator==(const MissingSpan &) const = default;
};

struct Merged {
    std::vector<std::reference_wrapper<const RecoveredPacket>> parts; // chosen copies, in order
    std::vector<MissingSpan> missing;
    uint32_t overruled_repairs = 0; // copies whose payload lost against a clean copy
};

struct MergeResult {
    std::optional<Refusal> refusal; // set when the takes contradict each other
    Merged merged;                  // meaningful without a refusal
};

// Merges the recoveries of the takes, in take order. The packets are referred to, not copied.
MergeResult merge(std::span<const Recovery> takes);

} // namespace voltane::po32
