// The four render commands: a sound, a kit, a pattern or a whole device snapshot turned into
// transfer audio (mono float PCM). Each starts a builder over a fresh frame buffer; nothing is
// kept between calls.
#pragma once

#include "commands/result.h"
#include "po32/records.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace voltane::po32 {

struct RenderInstrumentArgs {
    uint8_t instrument = 0;
    Params left{};
    Params right{};
    std::optional<float> morph;
    uint32_t sample_rate = 0;
};

struct RenderKitArgs {
    std::vector<InstrumentPatch> instruments;
    uint32_t sample_rate = 0;
};

struct RenderPatternArgs {
    std::vector<StepInput> steps;
    uint8_t pattern_number = 0;
    uint8_t tempo = 0;
    uint8_t swing_times12 = 0;
    std::optional<float> morph;
    uint32_t sample_rate = 0;
};

struct RenderSnapshotArgs {
    std::vector<InstrumentPatch> instruments;
    std::vector<PatternInput> patterns;
    uint8_t tempo = 0;
    uint8_t swing_times12 = 0;
    std::optional<std::vector<uint8_t>> pattern_chain;
    uint32_t sample_rate = 0;
};

Result<std::vector<float>> render_instrument(const RenderInstrumentArgs &args);
Result<std::vector<float>> render_kit(const RenderKitArgs &args);
Result<std::vector<float>> render_pattern(const RenderPatternArgs &args);
Result<std::vector<float>> render_snapshot(const RenderSnapshotArgs &args);

// The size of the frame buffer every PO-32 command works in; it holds any frame the
// application can build (a full snapshot is about 5.4 kB).
inline constexpr std::size_t kFrameBufferSize = 65536;

} // namespace voltane::po32
