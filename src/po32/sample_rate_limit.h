// The highest sample rate the PO-32 commands render at. Rendering allocates in proportion to the
// rate, so a rate from outside is bounded before anything is allocated.
#pragma once

#include <cstdint>

namespace voltane::po32 {

inline constexpr uint32_t kMaxSampleRate = 192000;
inline constexpr const char *kSampleRateOutOfRange = "sampleRate out of range (1..192000)";

} // namespace voltane::po32
