#include "po32/redemodulate.h"

#include "po32/bit_stream.h"
#include "po32/flip_repair.h"

#include <algorithm>
#include <array>

namespace voltane::po32 {

namespace {

constexpr int kTimingSteps = 24;  // eighths of a symbol either way
constexpr int kClockSteps = 60;   // tens of ppm either way
constexpr double kClockStepPpm = 10.0;
constexpr std::size_t kMinSpanBits = 48;

// The packet read from `span` with its first decision set to `first`, or nothing.
std::optional<RecoveredPacket> read_span(SpanDemodulator &demodulator, uint8_t first, std::size_t limit,
                                         uint16_t state) {
    Bits bits;
    auto head = demodulator.bits(24);
    if (head.size() < 24) return std::nullopt;
    bits.assign(head.begin(), head.end());
    bits[0] = first;
    const uint8_t header_bytes[3] = {byte_at(bits, 0), byte_at(bits, 8), byte_at(bits, 16)};
    const Header header = read_header(header_bytes, state);
    const std::size_t needed = 40 + 8 * std::size_t{header.length};
    if (!tag_len_valid(header.tag, header.length) || needed > limit) return std::nullopt;
    auto whole = demodulator.bits(needed);
    if (whole.size() < needed) return std::nullopt;
    bits.assign(whole.begin(), whole.end());
    bits[0] = first;
    return try_parse(bits, 0, state, LookAhead::none);
}

} // namespace

std::optional<Redemodulated> redemodulate(const BodyPlace &place, std::size_t position, std::size_t remaining,
                                          uint16_t state) {
    const double samples_per_bit = place.sample_rate / kSymbolRate;
    const double t0 = static_cast<double>(place.body_offset + position) * samples_per_bit;
    const std::size_t limit = std::min(remaining, kRepairWindow);

    std::array<CarrierRotation, 2 * kClockSteps + 1> rotations;
    for (int s = -kClockSteps; s <= kClockSteps; s++)
        rotations[s + kClockSteps] = carrier_rotation(span_increment(place.sample_rate, s * kClockStepPpm));

    for (int p = -kTimingSteps; p <= kTimingSteps; p++) {
        const double start = t0 + p * samples_per_bit / 8.0;
        if (start < 1.0) continue;
        for (int s = -kClockSteps; s <= kClockSteps; s++) {
            const CarrierRotation &rotation = rotations[s + kClockSteps];
            // One demodulator per (start, clock): the header, and the packet when the header
            // is good, are read from the same decisions.
            SpanDemodulator demodulator(place.samples, place.sample_rate, start, s * kClockStepPpm, rotation.sine,
                                        rotation.cosine);
            for (uint8_t first = 0; first <= 1; first++) {
                auto packet = read_span(demodulator, first, limit, state);
                // Only spans the samples carry to at least 48 bits count. (Asked only once a
                // header is good: the answer is the same, and most spans never get that far.)
                if (!packet || demodulator.bits(kMinSpanBits).size() < kMinSpanBits) continue;
                auto bits = demodulator.bits(packet->bit_count());
                Redemodulated found{std::move(*packet), Bits(bits.begin(), bits.end())};
                found.bits[0] = first;
                found.packet.start = position;
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace voltane::po32
