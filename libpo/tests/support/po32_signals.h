// Signals for the PO-32 modem tests: rendering, decoding, and the damage a real recording
// suffers (noise, clock offset, level, DC, silence).
#pragma once

#include "po/po32.h"

#include <cstdint>
#include <vector>

namespace po32test {

// A finished frame holding a whole kit (32 patches and 16 pitch knobs), about 1.8 kB.
std::vector<uint8_t> full_kit_frame(uint32_t seed);

// A finished frame holding a whole device state (32 patches, 16 patterns, a state), ~5.2 kB.
std::vector<uint8_t> full_state_frame(uint32_t seed);

// The whole frame rendered at `rate`; fails the calling test on a bad status.
std::vector<float> render(const std::vector<uint8_t> &frame, uint32_t rate);

struct Decoded {
    int32_t status = 0;
    po32_decode_report report{};
    std::vector<uint8_t> frame; // the whole 65,536-byte buffer
    size_t length = 0;

    // The clean frame, when the decode succeeded.
    std::vector<uint8_t> clean() const {
        return {frame.begin(), frame.begin() + static_cast<long>(length)};
    }
};
Decoded decode(const std::vector<float> &samples, float rate);

// Adds white Gaussian noise at `snr_db` below a signal of power `signal_power` (0.5 for the
// full-scale carrier).
void add_white_noise(std::vector<float> &samples, double snr_db, double signal_power,
                     uint32_t seed);

// Band-limited resampling: out[m] = in(m * step), read with a windowed-sinc kernel. A step of
// 1 + 1e-4 plays the signal as a transmitter whose clock runs 100 ppm fast would.
std::vector<float> resample(const std::vector<float> &in, double step);

} // namespace po32test
