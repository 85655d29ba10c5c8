// The work behind the synth preview and preset commands: render one hit of a voice for
// preview, trimmed to where it has died away, and read a Microtonic preset into a voice record.
#pragma once

#include "po/po32_params.h"
#include "po32/sample_rate_limit.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voltane::po32 {

struct HitResult {
    std::vector<float> samples; // mono, at the requested rate
    std::string error;          // empty on success
    bool ok() const { return error.empty(); }
};

struct MtdrumResult {
    po32_patch_params params{};
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

// Renders ten seconds of one hit of `params` at `velocity` (0..127) and `sample_rate`
// (1..192000 Hz), then trims it with trim_hit. Fails with "velocity out of range (0..127)",
// "sampleRate out of range (1..192000)", "synth reported 0 samples for duration" (rate 0) or
// "synth_render failed (status N)".
HitResult synth_hit(const po32_patch_params &params, int32_t velocity, uint32_t sample_rate);

// Cuts a rendered hit 5 ms after it last rises above 0.001 of its peak magnitude (NaN samples
// ignored) and fades those last 5 ms (at least one sample) linearly to exactly 0. A hit that is
// empty or silent becomes a single zero sample.
std::vector<float> trim_hit(std::span<const float> rendered, uint32_t sample_rate);

// Reads a Microtonic drum preset text into a voice record; fails with
// "mtdrum parse failed (status N)".
MtdrumResult parse_mtdrum(std::string_view text);

} // namespace voltane::po32
