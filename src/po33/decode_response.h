// The framed answer of the decode commands: a 4-byte little-endian length, that many bytes of
// JSON ({"report", "inspection"[, "merge"]}), then the backup's raw body to the end. The body
// travels as bytes rather than inside the JSON so that a 16 MB backup costs no encoding.
#pragma once

#include "commands/response.h"
#include "po33/takes.h"

#include "po/po33_backup.h"
#include "po/po33_rx.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace voltane::po33 {

// What the report says about the recording a decode ran on.
struct Recording {
    std::uint32_t sample_rate = 0;
    std::uint64_t frames = 0;
};

// {"sampleRate", "frames", "packetCount", "bodyBytes", "channelsSwapped", "timing",
//  "activeStartSec", "activeEndSec", "coherence": [left, right]}; a coherence that is not finite
// is null.
nlohmann::ordered_json report_json(const po33_decode_report &report, const Recording &recording);

// {"takes": ids in merge order, "singleCopyPackets", "realignments", "joined": [{"take",
// "startFrame", "endFrame"}]}; `ids[i]` is the id of take i of the merge.
nlohmann::ordered_json merge_json(const Merged &merged, const std::vector<std::uint32_t> &ids);

// The framed answer for a decoded backup; `merge` is added when it is not null.
commands::FramedAnswer respond(nlohmann::ordered_json report, const po33_backup *backup,
                               nlohmann::ordered_json merge = nullptr);

} // namespace voltane::po33
