#include "po32/decode_transfer.h"

#include "po32/decode_output.h"
#include "po32/render.h"

#include "po/po32.h"

#include <string>
#include <vector>

namespace voltane::po32 {

Result<nlohmann::ordered_json> decode_transfer(std::span<const float> samples, double sample_rate) {
    if (samples.empty()) return fail(std::string("no samples to decode"));

    // The decoder re-encodes every packet it receives into a clean frame in this buffer.
    std::vector<uint8_t> frame(kFrameBufferSize, 0);
    std::size_t frame_length = 0;
    po32_decode_report report{};
    const int32_t status = po32_decode_f32(samples.data(), samples.size(), &report, frame.data(), frame.size(),
                                           &frame_length, static_cast<float>(sample_rate));

    PacketCollector collector;
    if (status == PO32_OK) {
        po32_frame_parse(frame.data(), frame_length != 0 ? frame_length : frame.size(), collect_packets_cb,
                         &collector, nullptr);
        return decode_output_json(report.packets, true, collector, std::nullopt);
    }

    // No tail: the buffer holds the packets received before the signal was lost, and the walk
    // stops where they end.
    if (report.packets > 0) po32_frame_parse(frame.data(), frame.size(), collect_packets_cb, &collector, nullptr);

    if (collector.data_count() == 0) return fail("decode_f32 failed (status " + std::to_string(status) + ")");
    return decode_output_json(report.packets, false, collector, std::nullopt);
}

} // namespace voltane::po32
