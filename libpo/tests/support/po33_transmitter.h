// A PO-33 backup transmitter for tests: turns a coded body into the stereo recording a device
// would play, with the faults a real recording has (another sample rate, a drifting clock,
// unequal levels, noise, swapped cables, a damaged stretch, silence around it).
//
// Each channel is a carrier whose symbol rate equals its frequency (7812.5 Hz, one cycle per
// symbol), differentially phase-modulated: at every symbol boundary the phase steps by a
// dibit times a quarter turn. Every boundary carries one nibble, the left channel's dibit as
// its high two bits; bytes go out as two nibbles, low nibble first. Plain carrier (dibit 0,
// no phase step) runs before and after the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace po33test {

struct TransmitOptions {
    double sample_rate = 48000;
    double ppm = 0; // the device clock's error: carrier and symbol rate scale by 1 + ppm / 1e6
    double left_gain = 0.5;
    double right_gain = 0.5;
    double noise = 0; // standard deviation of white Gaussian noise on each channel
    uint32_t seed = 1;
    bool swap_channels = false;
    double silence_before = 0.2; // seconds
    double silence_after = 0.2;
    double symbol_phase = 0.3;  // delay of the first symbol, as a fraction of a symbol
    size_t lead_in_symbols = 1000; // plain carrier before the body
    size_t tail_symbols = 100;     // plain carrier after the body
    // Bytes of the body whose symbols are sent with random phase steps (a burst of damage).
    size_t damage_byte = 0;
    size_t damage_bytes = 0;
    // Nibbles of the body that are never sent (a glitch that loses symbols).
    size_t drop_nibble = 0;
    size_t drop_nibbles = 0;
};

struct Recording {
    std::vector<float> samples; // interleaved stereo
    size_t frames = 0;
    double sample_rate = 0;
    double first_symbol = 0;      // sample position where the first symbol starts
    double samples_per_symbol = 0;
    size_t lead_in_symbols = 0;

    const float *left() const { return samples.data(); }
    const float *right() const { return samples.data() + 1; }
    // Sample position at which body nibble n (as sent) ends.
    double nibble_end(size_t n) const {
        return first_symbol + static_cast<double>(lead_in_symbols + n + 1) * samples_per_symbol;
    }
};

Recording transmit(const std::vector<uint8_t> &coded, const TransmitOptions &options = {});

// A coded body of about `bytes` bytes: sound and pattern objects filled with random data.
std::vector<uint8_t> random_coded_body(size_t bytes, uint32_t seed);

} // namespace po33test
