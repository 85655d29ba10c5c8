/*
 * Makes repeatable damaged recordings: a seed yields a random transfer, which is rendered to
 * samples and then damaged once inside a randomly chosen packet. A single generator runs through
 * the records, the choice of packet and the damage, so adding, removing or reordering a draw
 * changes what every seed stands for. The intact frame and packet places are returned beside the
 * damaged samples, to compare a recovery with what was sent.
 */
#include "support/audio_damage.h"

#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace po32recovery {

const char *audio_damage_name(AudioDamage damage) {
    switch (damage) {
    case AudioDamage::dropout_1ms: return "dropout-1ms";
    case AudioDamage::dropout_3ms: return "dropout-3ms";
    case AudioDamage::dropout_5ms: return "dropout-5ms";
    case AudioDamage::click: return "click";
    case AudioDamage::inverted_aligned: return "inverted-aligned";
    case AudioDamage::inverted_misaligned: return "inverted-misaligned";
    case AudioDamage::noise_burst: return "noise-burst-2ms";
    case AudioDamage::half_symbol_removed: return "half-symbol-removed";
    case AudioDamage::count: break;
    }
    return "";
}

namespace {

// Gives nine packets: two patches and a knob for each of two sounds, then two patterns and the
// state. The random records pick their own instruments, so those of one sound are set to match.
std::vector<uint8_t> random_transfer(std::mt19937 &rng) {
    std::vector<po32_packet> packets;
    for (int sound = 0; sound < 2; sound++) {
        po32_patch left = po32test::random_patch(rng), right = po32test::random_patch(rng);
        right.instrument = left.instrument;
        left.side = 0;
        right.side = 1;
        po32_knob knob = po32test::random_knob(rng);
        knob.instrument = left.instrument;
        packets.push_back(po32test::encode(PO32_TAG_PATCH, &left));
        packets.push_back(po32test::encode(PO32_TAG_PATCH, &right));
        packets.push_back(po32test::encode(PO32_TAG_KNOB, &knob));
    }
    for (int i = 0; i < 2; i++) {
        po32_pattern pattern = po32test::random_pattern(rng);
        packets.push_back(po32test::encode(PO32_TAG_PATTERN, &pattern));
    }
    po32_state state = po32test::random_state(rng);
    packets.push_back(po32test::encode(PO32_TAG_STATE, &state));
    return po32test::build_frame(packets);
}

double mean_square(const std::vector<float> &samples) {
    double sum = 0;
    for (float v : samples) sum += double{v} * v;
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

void negate(std::vector<float> &samples, std::size_t first, std::size_t count) {
    for (std::size_t n = first; n < first + count && n < samples.size(); n++) samples[n] = -samples[n];
}

void apply(std::vector<float> &samples, AudioDamage damage, const PacketPlace &place, std::mt19937 &rng) {
    const double per_bit = samples_per_bit();
    const double first = place.first_bit * per_bit, span = place.bit_count * per_bit;
    // Bits are scaled to samples to land anywhere in the packet, usually off a symbol's edge.
    const auto at = static_cast<std::size_t>(first + std::uniform_real_distribution<double>(0.0, 1.0)(rng) * span);
    const auto symbol = static_cast<std::size_t>(std::lround(per_bit));
    auto zero = [&](double seconds) {
        const auto end = std::min(samples.size(), at + static_cast<std::size_t>(std::lround(seconds * kRate)));
        std::fill(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(end), 0.0f);
    };
    switch (damage) {
    case AudioDamage::dropout_1ms: zero(0.001); break;
    case AudioDamage::dropout_3ms: zero(0.003); break;
    case AudioDamage::dropout_5ms: zero(0.005); break;
    case AudioDamage::click: {
        // Four full-scale samples of alternating sign, cut short at the end of the recording.
        float value = (rng() & 1) ? 1.0f : -1.0f;
        for (std::size_t n = at; n < at + 4 && n < samples.size(); n++, value = -value) samples[n] = value;
        break;
    }
    case AudioDamage::inverted_aligned: {
        const auto bit = static_cast<std::size_t>(at / per_bit);
        // Both edges are rounded from the bit number, so neighbouring symbols meet without drift:
        // were a bit 36.4 samples long, bit 101 would cover 3676 to 3713 and bit 102 would start
        // at 3713.
        const auto begin = static_cast<std::size_t>(std::lround(bit * per_bit));
        negate(samples, begin, static_cast<std::size_t>(std::lround((bit + 1) * per_bit)) - begin);
        break;
    }
    case AudioDamage::inverted_misaligned: negate(samples, at, symbol); break;
    case AudioDamage::noise_burst: {
        // Noise 6 dB below the recording's mean power: 10^-0.6 is about 0.25, so the deviation is
        // about half the RMS level.
        std::normal_distribution<double> noise(0.0, std::sqrt(mean_square(samples) * std::pow(10.0, -6.0 / 10.0)));
        const auto end = std::min(samples.size(), at + static_cast<std::size_t>(std::lround(0.002 * kRate)));
        for (std::size_t n = at; n < end; n++) samples[n] = static_cast<float>(samples[n] + noise(rng));
        break;
    }
    case AudioDamage::half_symbol_removed: {
        // Erasing shortens the recording, so everything after this point arrives half a symbol
        // early.
        const auto end = std::min(samples.size(), at + symbol / 2);
        samples.erase(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(end));
        break;
    }
    case AudioDamage::count: break;
    }
}

} // namespace

DamagedRecording damaged_recording(AudioDamage damage, uint32_t seed) {
    std::mt19937 rng(seed);
    DamagedRecording recording;
    recording.frame = random_transfer(rng);
    recording.places = packet_places(recording.frame);
    recording.samples = po32test::render(recording.frame, kRate);
    recording.damaged = rng() % recording.places.size();
    apply(recording.samples, damage, recording.places[recording.damaged], rng);
    return recording;
}

// Accepts a start up to two bits off either way: a packet at 500 matches 498 to 502. Adding on
// both sides avoids an unsigned difference that would wrap below zero. The pointer is into
// `places` and lasts only as long as that vector is unchanged.
const PacketPlace *place_at(const std::vector<PacketPlace> &places, uint64_t start) {
    constexpr uint64_t kTolerance = 2;
    for (const auto &place : places)
        if (place.first_bit + kTolerance >= start && start + kTolerance >= place.first_bit) return &place;
    return nullptr;
}

} // namespace po32recovery
