/*
 * Maps frame bits to sample positions so a test can damage a rendered recording at a chosen
 * symbol, and lists where a frame's packets sit. The damage functions edit the sample vector in
 * place and stop at its end, so a bit near or past the end does no harm. Listing packets walks the
 * frame once, carrying a bit position and a register from each packet to the next.
 */
#include "support/damage.h"

#include <cmath>

namespace po32recovery {

using voltane::po32::Bits;
using voltane::po32::kSymbolRate;

double samples_per_bit() { return kRate / kSymbolRate; }

namespace {
// Each boundary is rounded from the exact product, so the fraction of a sample lost at one symbol
// doesn't add up over a long recording.
std::size_t sample_of(std::size_t bit) { return static_cast<std::size_t>(std::llround(bit * samples_per_bit())); }
} // namespace

Bits frame_bits(const std::vector<uint8_t> &frame) {
    Bits bits;
    for (uint8_t byte : frame)
        for (int i = 0; i < 8; i++) bits.push_back((byte >> i) & 1);
    return bits;
}

std::vector<PacketPlace> packet_places(const std::vector<uint8_t> &frame) {
    const Bits bits = frame_bits(frame);
    std::vector<PacketPlace> places;
    std::size_t position = PO32_PREAMBLE_SIZE * 8;
    uint16_t state = PO32_CRC_INIT;
    while (!voltane::po32::try_tail(bits, position, state)) {
        // Each parse depends on the register left by the packet before it, so the walk can't start
        // in mid-frame or go on past a packet that fails.
        auto packet = voltane::po32::try_parse(bits, position, state, voltane::po32::LookAhead::lenient);
        if (!packet) break;
        places.push_back({position, packet->bit_count(), state, packet->tag, packet->payload});
        position += packet->bit_count();
        state = packet->state_after;
    }
    return places;
}

void invert_symbol(std::vector<float> &samples, std::size_t bit) {
    for (std::size_t n = sample_of(bit); n < sample_of(bit + 1) && n < samples.size(); n++) samples[n] = -samples[n];
}

void slip_phase(std::vector<float> &samples, std::size_t bit) {
    for (std::size_t n = sample_of(bit); n < samples.size(); n++) samples[n] = -samples[n];
}

void drop_out(std::vector<float> &samples, std::size_t bit, double seconds) {
    const std::size_t first = sample_of(bit), count = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t n = first; n < first + count && n < samples.size(); n++) samples[n] = 0.0f;
}

void click(std::vector<float> &samples, std::size_t bit, float level) {
    // A few samples of a decaying spike, as a knock on the microphone gives.
    const std::size_t first = sample_of(bit) + 5;
    float value = level;
    // The spike is added to the signal: level 1 adds 1, -0.6, 0.36, -0.216 and so on for eight
    // samples.
    for (std::size_t n = first; n < first + 8 && n < samples.size(); n++, value *= -0.6f) samples[n] += value;
}

void cut(std::vector<float> &samples, std::size_t bit) { samples.resize(std::min(samples.size(), sample_of(bit))); }

} // namespace po32recovery
