// The recovery decoder: reads as much of a damaged recording of the device's transfer as can
// be trusted.
//
// The whole recording is demodulated into decisions first; then a walk reads packet after
// packet from the synchronisation word on. A packet that does not read is mended by flipping
// decisions back (flip_repair.h), by demodulating its span again with other timing
// (redemodulate.h), or skipped up to where packets make sense again (resync.h). Each remedy has
// a budget for the whole recording, so a hopeless recording costs bounded time. What could not
// be read is reported as gaps.
#pragma once

#include "po32/decode_output.h"
#include "po32/flip_repair.h"
#include "po32/packet_bits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace voltane::po32 {

enum class GapKind : uint8_t {
    rest = 0, // the rest of the recording after the last good position
    skip = 1, // skipped up to a later resynchronisation point
};

// A stretch of the recording that yielded no packets. Bits are decision indices.
struct Gap {
    GapKind kind = GapKind::rest;
    uint64_t start = 0;
    uint64_t end = 0;               // meaningful for a skip
    std::size_t packets_before = 0; // packets recovered before it
    bool operator==(const Gap &) const = default;
};

struct Recovery {
    std::vector<RecoveredPacket> packets; // in order; starts are decision indices
    std::vector<Gap> gaps;
    RecoveryCounters counters;
    bool operator==(const Recovery &) const = default;
};

// The remedies' budgets for one recording.
inline constexpr int kRepairBudget = 24;
inline constexpr int kRedemodulationBudget = 12;
inline constexpr int kResyncBudget = 64;

// Recovers one recording. Answers nothing when the synchronisation word never occurs, the rate
// is not a positive finite number, or not a single packet could be read. `search` is the flip
// search to use (another implementation may be passed to check it against this one).
std::optional<Recovery> recover(std::span<const float> samples, double sample_rate,
                                FlipSearch search = search_flip_repair);

// Adds a gap, or, when it follows another gap with no packet recovered in between, extends
// that one instead.
void push_gap(std::vector<Gap> &gaps, Gap gap);

} // namespace voltane::po32
