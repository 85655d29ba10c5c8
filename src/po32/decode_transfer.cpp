#include "po32/decode_transfer.h"

#include "po32/decode_output.h"
#include "po32/recover.h"
#include "po32/render.h"

#include "po/po32.h"

#include <string>
#include <vector>

namespace voltane::po32 {

namespace {

PacketCollector collect_recovered(const Recovery &recovery) {
    PacketCollector collector;
    for (const auto &packet : recovery.packets)
        collect_packet(packet.tag, packet.payload.data(), packet.payload.size(), collector);
    return collector;
}

} // namespace

Result<nlohmann::ordered_json> decode_transfer(std::span<const float> samples, double sample_rate) {
    if (samples.empty()) return fail(std::string("no samples to decode"));

    // The decoder re-encodes every packet it receives into a clean frame in this buffer.
    std::vector<uint8_t> frame(kFrameBufferSize, 0);
    std::size_t frame_length = 0;
    po32_decode_report report{};
    const int32_t status = po32_decode_f32(samples.data(), samples.size(), &report, frame.data(), frame.size(),
                                           &frame_length, static_cast<float>(sample_rate));

    PacketCollector direct;
    if (status == PO32_OK) {
        po32_frame_parse(frame.data(), frame_length != 0 ? frame_length : frame.size(), collect_packets_cb, &direct,
                         nullptr);
        return decode_output_json(report.packets, true, direct, std::nullopt);
    }

    // No tail: the buffer holds the packets received before the signal was lost, and the walk
    // stops where they end.
    if (report.packets > 0) po32_frame_parse(frame.data(), frame.size(), collect_packets_cb, &direct, nullptr);

    // The streaming decoder gives up at the first damaged packet; the recovery decoder reads on.
    // Its answer is taken only when it holds more data than what was received directly.
    if (auto recovery = recover(samples, sample_rate)) {
        PacketCollector recovered = collect_recovered(*recovery);
        if (recovered.data_count() > direct.data_count())
            return decode_output_json(static_cast<uint32_t>(recovery->packets.size()), recovery->counters.found_tail,
                                      recovered, recovery->counters);
    }

    if (direct.data_count() == 0) return fail("decode_f32 failed (status " + std::to_string(status) + ")");
    return decode_output_json(report.packets, false, direct, std::nullopt);
}

} // namespace voltane::po32
