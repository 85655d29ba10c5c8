/*
 * Synthesises a test recording in three passes: coded bytes become per-channel phase steps, the
 * steps are summed into one absolute phase per symbol, and each output frame looks up the phase of
 * the symbol it falls in. Drops and damage act on the steps, while clock error, gain, noise and
 * channel swap act on the samples. Random choices come from generators seeded by the caller, so a
 * run can be repeated.
 */
#include "support/po33_transmitter.h"

#include "support/po33_body.h"

#include <cmath>
#include <random>

namespace po33test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSymbolRate = 7812.5;

// The phase steps of one channel, in quarter turns, for every symbol boundary.
struct Dibits {
    std::vector<uint8_t> left, right;
    void push(uint8_t nibble) {
        // Expects a nibble of at most 15: 0xB (binary 1011) gives left 2, right 3.
        left.push_back(nibble >> 2);
        right.push_back(nibble & 3);
    }
};

Dibits dibits_of(const std::vector<uint8_t> &coded, const TransmitOptions &o) {
    std::mt19937 rng(o.seed ^ 0x5eed);
    Dibits d;
    for (size_t i = 0; i < o.lead_in_symbols; i++) d.push(0);
    for (size_t i = 0; i < coded.size(); i++) {
        bool damaged = i >= o.damage_byte && i < o.damage_byte + o.damage_bytes;
        for (int half = 0; half < 2; half++) {
            size_t index = 2 * i + half;
            // Skipping comes before the random draw, so a dropped nibble uses up no damage value
            // and later symbols move earlier.
            if (index >= o.drop_nibble && index < o.drop_nibble + o.drop_nibbles) continue;
            uint8_t nibble = half == 0 ? coded[i] & 0x0F : coded[i] >> 4;
            d.push(damaged ? static_cast<uint8_t>(rng() & 0x0F) : nibble);
        }
    }
    for (size_t i = 0; i < o.tail_symbols; i++) d.push(0);
    return d;
}

// The absolute phase of every symbol: a start phase, then a quarter turn per dibit.
std::vector<double> phases_of(const std::vector<uint8_t> &steps, double start) {
    // The result has one entry more than `steps`: step i takes effect at the start of symbol i +
    // 1.
    std::vector<double> phase{start};
    for (uint8_t step : steps) phase.push_back(phase.back() + step * kPi / 2);
    return phase;
}

} // namespace

Recording transmit(const std::vector<uint8_t> &coded, const TransmitOptions &o) {
    Recording r;
    r.sample_rate = o.sample_rate;
    r.samples_per_symbol = o.sample_rate / (kSymbolRate * (1 + o.ppm * 1e-6));
    r.lead_in_symbols = o.lead_in_symbols;
    // Usually fractional: the defaults give 9600 + 0.3 * 6.144 = 9601.8432, so symbol boundaries
    // fall between samples.
    r.first_symbol = o.silence_before * o.sample_rate + o.symbol_phase * r.samples_per_symbol;

    Dibits d = dibits_of(coded, o);
    const std::vector<double> phase[2] = {phases_of(d.left, 0.4), phases_of(d.right, 2.1)};
    const size_t symbols = phase[0].size();
    const double end = r.first_symbol + static_cast<double>(symbols) * r.samples_per_symbol;
    r.frames = static_cast<size_t>(std::ceil(end + o.silence_after * o.sample_rate));
    r.samples.assign(2 * r.frames, 0.0f);

    std::mt19937 rng(o.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double gain[2] = {o.left_gain, o.right_gain};
    for (size_t n = 0; n < r.frames; n++) {
        // Position in symbols; the carrier makes one cycle per symbol.
        double position = (static_cast<double>(n) - r.first_symbol) / r.samples_per_symbol;
        double k = std::floor(position);
        for (int c = 0; c < 2; c++) {
            double value = 0;
            // Outside the symbols the value stays 0; the test also keeps a negative `k` from being
            // cast to an index.
            if (k >= 0 && k < static_cast<double>(symbols))
                value = gain[c] * std::cos(2 * kPi * position + phase[c][static_cast<size_t>(k)]);
            // Noise covers the silent stretches too.
            if (o.noise > 0) value += o.noise * gauss(rng);
            int out = o.swap_channels ? 1 - c : c;
            r.samples[2 * n + out] = static_cast<float>(value);
        }
    }
    return r;
}

std::vector<uint8_t> random_coded_body(size_t bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    BodyBuilder builder;
    builder.start();
    size_t size = 10; // start and finish
    for (uint8_t slot = 0; size < bytes; slot++) {
        bool sound = slot % 2 == 0;
        sound ? builder.sound_header(slot) : builder.pattern_header(slot);
        size += 6;
        for (int part = 0; part < 4 && size < bytes; part++) {
            // `size` is below `bytes` here, so the subtraction cannot wrap. For 100 bytes, the
            // first data packet gets 85 and the count ends at 106.
            std::vector<uint8_t> data(std::min<size_t>(255, bytes - size + 1));
            for (uint8_t &b : data) b = static_cast<uint8_t>(rng());
            size += data.size() + 5;
            sound ? builder.sound_data(std::move(data)) : builder.pattern_data(std::move(data));
        }
    }
    return builder.finish().build().coded;
}

} // namespace po33test
