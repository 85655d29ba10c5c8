// Recordings that a service of this process keeps after they end, so that a command can read one
// by its id instead of receiving its samples again through the page. The capture service keeps
// its finished takes; the decode commands read them. Neither knows the other: the service
// registers this interface in AppState and the commands look it up there.
//
// A request names a kept take in a header, "audio-take: 7" for the whole take or
// "audio-take: 7:1200-96000" for frames 1200 up to (not including) 96000.
#pragma once

#include "commands/app_state.h"
#include "commands/result.h"
#include "commands/sample_transport.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace voltane::commands {

// Frames [start, end) of a take.
struct FrameSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct KeptTakeRef {
    std::uint32_t id = 0;
    std::optional<FrameSpan> frames; // the whole take when absent
};

class KeptTakes {
  public:
    virtual ~KeptTakes() = default;
    // The first channel of the take over its frames, at the take's own rate (a mono take's
    // samples as they are; the left of a stereo one, as the page reads a mono take). Fails
    // naming the take when it is not kept, or when the frames do not lie within it.
    virtual Result<SampleInput> first_channel(const KeptTakeRef &take) const = 0;
};

// "7" or "7:1200-96000".
Result<KeptTakeRef> parse_kept_take_ref(std::string_view text);

// The samples of a kept take, from the KeptTakes registered in `state`.
Result<SampleInput> read_kept_take(AppState &state, const KeptTakeRef &take);

} // namespace voltane::commands
