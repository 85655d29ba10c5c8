// Fuzzes the recovery decoder. Arbitrary samples rarely hold a synchronisation word, so most
// inputs are turned into a transfer first: the preamble and the fuzzer's bytes as the frame
// body, rendered, then damaged where the input says (inverted symbols, silence, spikes). The
// first byte picks that form or raw samples (16-bit, any content) and the sample rate.
#include "po32/recover.h"

#include "po/po32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMaxBodyBytes = 160;
constexpr std::size_t kMaxRawSamples = 1 << 16;

std::vector<float> rendered_and_damaged(const uint8_t *data, std::size_t size, uint32_t rate) {
    // The body, then damage records of four bytes: kind, symbol (two bytes), strength.
    const std::size_t body = std::min<std::size_t>(size, data[0] % kMaxBodyBytes + 1);
    std::vector<uint8_t> frame(po32_preamble_bytes(), po32_preamble_bytes() + PO32_PREAMBLE_SIZE);
    frame.insert(frame.end(), data + 1, data + std::min(size, body + 1));
    std::vector<float> samples(po32_render_sample_count(frame.size(), rate));
    if (po32_render_dpsk_f32(frame.data(), frame.size(), rate, samples.data(), samples.size()) != PO32_OK) abort();
    const double per_symbol = rate / 1201.923076923077;
    for (std::size_t at = body + 1; at + 4 <= size; at += 4) {
        const std::size_t symbol = PO32_PREAMBLE_SIZE * 8 + (data[at + 1] | data[at + 2] << 8);
        const std::size_t first = static_cast<std::size_t>(symbol * per_symbol);
        const std::size_t length = static_cast<std::size_t>((data[at + 3] % 8 + 1) * per_symbol);
        for (std::size_t n = first; n < first + length && n < samples.size(); n++) {
            switch (data[at] % 3) {
            case 0: samples[n] = -samples[n]; break;
            case 1: samples[n] = 0.0f; break;
            default: samples[n] += (n % 2 ? 1.0f : -1.0f) * data[at + 3]; break;
            }
        }
    }
    return samples;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const uint32_t rate = data[0] & 2 ? 8000 : 44100; // a low rate keeps the sample count small
    std::vector<float> samples;
    if (data[0] & 1) {
        samples = rendered_and_damaged(data + 1, size - 1, rate);
    } else {
        const std::size_t count = std::min((size - 1) / 2, kMaxRawSamples);
        samples.resize(count);
        for (std::size_t i = 0; i < count; i++)
            samples[i] = static_cast<int16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8) / 32768.0f;
    }
    const auto recovery = voltane::po32::recover(samples, rate);
    if (!recovery) return 0;
    // Whatever was recovered must hold together: packets in order inside the recording, every
    // one passing its tag's length rule unless its tag is unknown.
    uint64_t previous_end = 0;
    for (const auto &packet : recovery->packets) {
        if (packet.start < previous_end || packet.payload.size() > 255) abort();
        if (voltane::po32::tag_known(packet.tag) && !voltane::po32::tag_len_valid(packet.tag, packet.payload.size()))
            abort();
        previous_end = packet.start + packet.bit_count();
    }
    if (recovery->packets.empty()) abort();
    return 0;
}
