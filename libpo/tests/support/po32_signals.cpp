/*
 * Makes test signals from seeded frames, damages them and decodes them again. A frame is rendered
 * to samples, which can pass through add_white_noise or resample before decode. Rendering checks
 * its status, while decode hands its status back so that a test can expect failure.
 */
#include "support/po32_signals.h"

#include "support/po32_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace po32test {

std::vector<uint8_t> full_kit_frame(uint32_t seed) {
    std::mt19937 rng(seed);
    return build_frame(full_kit_packets(rng));
}

std::vector<uint8_t> full_state_frame(uint32_t seed) {
    std::mt19937 rng(seed);
    return build_frame(full_state_packets(rng));
}

std::vector<float> render(const std::vector<uint8_t> &frame, uint32_t rate) {
    std::vector<float> samples(po32_render_sample_count(frame.size(), rate));
    EXPECT_EQ(
        po32_render_dpsk_f32(frame.data(), frame.size(), rate, samples.data(), samples.size()),
        PO32_OK);
    return samples;
}

Decoded decode(const std::vector<float> &samples, float rate) {
    Decoded out;
    out.frame.assign(65536, 0);
    out.status = po32_decode_f32(samples.data(), samples.size(), &out.report, out.frame.data(),
                                 out.frame.size(), &out.length, rate);
    return out;
}

void add_white_noise(std::vector<float> &samples, double snr_db, double signal_power,
                     uint32_t seed) {
    std::mt19937 rng(seed);
    // For power 0.5 at 10 dB the noise variance is 0.05, so sigma is about 0.224.
    double sigma = std::sqrt(signal_power / std::pow(10.0, snr_db / 10.0));
    std::normal_distribution<double> noise(0.0, sigma);
    for (float &v : samples)
        v = static_cast<float>(v + noise(rng));
}

std::vector<float> resample(const std::vector<float> &in, double step) {
    // 32 taps under a Blackman window: ample for a carrier at a sixth of the sample rate.
    constexpr int kHalf = 16;
    const double pi = std::acos(-1.0);
    // Keeps every read position before the last input sample. The input must not be empty, because
    // size() - 1 is unsigned.
    size_t count = static_cast<size_t>(static_cast<double>(in.size() - 1) / step);
    std::vector<float> out(count);
    for (size_t m = 0; m < count; m++) {
        double position = static_cast<double>(m) * step;
        long centre = static_cast<long>(std::floor(position));
        double fraction = position - static_cast<double>(centre);
        double sum = 0.0;
        for (int k = -kHalf + 1; k <= kHalf; k++) {
            long index = centre + k;
            // Taps beyond either end count as silence, so the output fades slightly at the edges.
            if (index < 0 || index >= static_cast<long>(in.size()))
                continue;
            double t = static_cast<double>(k) - fraction;
            // The limit at 0 is written out to avoid 0/0. The window is 1 there and falls to 0 at
            // 16 samples' distance.
            double sinc = t == 0.0 ? 1.0 : std::sin(pi * t) / (pi * t);
            double w = 0.42 + 0.5 * std::cos(pi * t / kHalf) + 0.08 * std::cos(2 * pi * t / kHalf);
            sum += in[static_cast<size_t>(index)] * sinc * w;
        }
        out[m] = static_cast<float>(sum);
    }
    return out;
}

} // namespace po32test
