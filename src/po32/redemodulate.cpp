#include "po32/redemodulate.h"

#include "po32/bit_stream.h"
#include "po32/flip_repair.h"

#include <algorithm>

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
    auto packet = try_parse(bits, 0, state, LookAhead::none);
    // Thousands of spans are read against a 16-bit check, so one that passes by coincidence is
    // to be expected now and then; a payload the device cannot send gives such a pass away.
    if (!packet || !payload_plausible(packet->tag, packet->payload)) return std::nullopt;
    return packet;
}

} // namespace

std::optional<Redemodulated> redemodulate(const BodyPlace &place, std::size_t position, std::size_t remaining,
                                          uint16_t state) {
    const double samples_per_bit = place.sample_rate / kSymbolRate;
    const double t0 = static_cast<double>(place.body_offset + position) * samples_per_bit;
    const std::size_t limit = std::min(remaining, kRepairWindow);

    // The answer is the first success in timing-major order (timing outer, clock inner). Clocks
    // are visited in the outer loop here so that every span of one clock shares its oscillator;
    // once a success is known, only earlier timings can still beat it.
    struct Success {
        int timing = 0;
        Redemodulated found;
    };
    std::optional<Success> best;
    SpanOscillator oscillator(span_increment(place.sample_rate, 0.0));
    for (int s = -kClockSteps; s <= kClockSteps; s++) {
        const double ppm = s * kClockStepPpm;
        oscillator.reset(span_increment(place.sample_rate, ppm));
        for (int p = -kTimingSteps; p <= kTimingSteps && (!best || p < best->timing); p++) {
            const double start = t0 + p * samples_per_bit / 8.0;
            if (start < 1.0) continue;
            SpanDemodulator demodulator(place.samples, place.sample_rate, start, ppm, oscillator);
            for (uint8_t first = 0; first <= 1; first++) {
                auto packet = read_span(demodulator, first, limit, state);
                // Only spans the samples carry to at least 48 bits count. (Asked only once a
                // header is good: the answer is the same, and most spans never get that far.)
                if (!packet || demodulator.bits(kMinSpanBits).size() < kMinSpanBits) continue;
                auto bits = demodulator.bits(packet->bit_count());
                Redemodulated found{std::move(*packet), Bits(bits.begin(), bits.end())};
                found.bits[0] = first;
                found.packet.start = position;
                best = Success{p, std::move(found)};
                break;
            }
        }
    }
    if (!best) return std::nullopt;
    return std::move(best->found);
}

} // namespace voltane::po32
