#include "po32/synth/synth_hit.h"

#include "po/po32_patch_import.h"
#include "po/po32_synth.h"

#include <algorithm>
#include <cmath>

namespace voltane::po32 {

namespace {
constexpr float kHitSeconds = 10.0f;
constexpr float kSilenceRatio = 0.001f; // -60 dB below the peak
constexpr uint32_t kFadeDivisor = 200;  // 5 ms = rate / 200 samples
} // namespace

HitResult synth_hit(const po32_patch_params &params, int32_t velocity, uint32_t sample_rate) {
    // Compared as unsigned so that negative velocities are out of range too.
    if (static_cast<uint32_t>(velocity) > 127u) return {{}, "velocity out of range (0..127)"};
    // Ten seconds at the rate are allocated up front, so the rate is bounded first.
    if (sample_rate > kMaxSampleRate) return {{}, kSampleRateOutOfRange};

    po32_synth synth;
    po32_synth_init(&synth, sample_rate);
    uint64_t count = po32_synth_samples_for_duration(&synth, kHitSeconds);
    if (count == 0) return {{}, "synth reported 0 samples for duration"};

    std::vector<float> rendered(count, 0.0f);
    uint64_t written = 0;
    int32_t status = po32_synth_render(&synth, &params, velocity, rendered.data(), count,
                                       &written, kHitSeconds);
    if (status != 0) return {{}, "synth_render failed (status " + std::to_string(status) + ")"};
    return {trim_hit(std::span<const float>(rendered.data(), written), sample_rate), {}};
}

std::vector<float> trim_hit(std::span<const float> rendered, uint32_t sample_rate) {
    float peak = 0.0f;
    for (float sample : rendered) {
        if (!std::isnan(sample)) peak = std::max(peak, std::fabs(sample));
    }
    if (rendered.empty() || !(peak > 0.0f)) return {0.0f};

    float threshold = kSilenceRatio * peak;
    size_t kept = 0; // one past the last sample above the threshold
    for (size_t i = rendered.size(); i > 0; i--) {
        if (std::fabs(rendered[i - 1]) > threshold) {
            kept = i;
            break;
        }
    }
    size_t fade = std::max<size_t>(1, sample_rate / kFadeDivisor);
    size_t length = std::min(rendered.size(), kept + fade);

    std::vector<float> out(rendered.begin(), rendered.begin() + static_cast<ptrdiff_t>(length));
    size_t faded = std::min(length, fade);
    for (size_t j = 0; j < faded; j++) {
        out[length - faded + j] *= 1.0f - static_cast<float>(j + 1) / static_cast<float>(faded);
    }
    return out;
}

MtdrumResult parse_mtdrum(std::string_view text) {
    MtdrumResult result;
    po32_patch_params_zero(&result.params);
    // An empty view may carry a null pointer, which the reader would refuse as a missing text.
    const char *bytes = text.empty() ? "" : text.data();
    int32_t status = po32_patch_parse_mtdrum_text(bytes, text.size(), &result.params);
    if (status != 0) result.error = "mtdrum parse failed (status " + std::to_string(status) + ")";
    return result;
}

} // namespace voltane::po32
