/*
 * Builds the JSON parts of a decode answer and joins them with the raw body. The commands make the
 * report, and for a merge the merge summary, and hand them to `respond`, which adds the inspection
 * itself.
 */
#include "po33/decode_response.h"

#include "po33/inspection.h"
#include "po33/library.h"

#include <cmath>

namespace voltane::po33 {

namespace {

using ojson = nlohmann::ordered_json;

// Any value other than the two named ones reads as "auto".
const char *timing_name(std::int32_t timing) {
    if (timing == PO33_TIMING_PREFIX_FROZEN) return "prefix-frozen";
    if (timing == PO33_TIMING_ADAPTIVE) return "adaptive";
    return "auto";
}

// JSON has no form for NaN or infinity.
ojson finite_or_null(double value) { return std::isfinite(value) ? ojson(value) : ojson(nullptr); }

} // namespace

ojson report_json(const po33_decode_report &report, const Recording &recording) {
    // Frame positions divided by the rate give seconds: frame 22050 at 44100 Hz is 0.5.
    const double rate = recording.sample_rate;
    return {{"sampleRate", recording.sample_rate},
            {"frames", recording.frames},
            {"packetCount", report.packet_count},
            {"bodyBytes", report.body_bytes},
            {"channelsSwapped", report.channel_order == 1},
            {"timing", timing_name(report.timing)},
            {"activeStartSec", static_cast<double>(report.active_start) / rate},
            {"activeEndSec", static_cast<double>(report.active_end) / rate},
            {"coherence", {finite_or_null(report.left_coherence), finite_or_null(report.right_coherence)}}};
}

ojson merge_json(const Merged &merged, const std::vector<std::uint32_t> &ids) {
    ojson joined = ojson::array();
    // A segment holds a position in the merge, not an id. `at` throws if `ids` is shorter than the
    // list of merged takes.
    for (const JoinSegment &segment : merged.joined) {
        joined.push_back(
            {{"take", ids.at(segment.take)}, {"startFrame", segment.start_frame}, {"endFrame", segment.end_frame},
             {"carrierTurns", segment.carrier_turns}});
    }
    return {{"takes", ids},
            {"singleCopyPackets", merged.report.single_copy_packets},
            {"realignments", merged.report.realignments},
            {"joined", std::move(joined)}};
}

commands::FramedAnswer respond(ojson report, const po33_backup *backup, ojson merge) {
    ojson header = {{"report", std::move(report)}, {"inspection", inspect(backup)}};
    if (!merge.is_null()) header["merge"] = std::move(merge);
    // The span points into the backup, which the caller frees after answering, so the bytes are
    // copied into the frame.
    const auto body = raw_body_of(backup);
    return commands::FramedAnswer{std::move(header), std::vector<std::uint8_t>(body.begin(), body.end())};
}

} // namespace voltane::po33
