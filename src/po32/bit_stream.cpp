#include "po32/bit_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voltane::po32 {

namespace {

// The 64 bits of 0x55 0x55 0x55 0x55 0x14 0x19 0x9D 0xCF, least significant bit of each byte
// first, as a number whose bit i is decision i.
constexpr uint64_t kSyncPattern = 0xCF9D191455555555ull;

// How far one sign change of the in-phase sum moves the symbol boundary, in symbols.
constexpr double kTimingGain = 0.01;

} // namespace

double span_increment(double sample_rate, double ppm) { return (1.0 + ppm * 1e-6) * kSymbolRate / sample_rate; }

namespace {

struct CarrierRotation {
    double sine = 0, cosine = 1;
};

// One sample's carrier step: three carrier cycles per symbol.
CarrierRotation carrier_rotation(double increment) {
    const double step = 2.0 * std::numbers::pi * 3.0 * increment;
    return {std::sin(step), std::cos(step)};
}

} // namespace

Demodulation demodulate_bits(std::span<const float> samples, double sample_rate) {
    Demodulation out;
    if (!(sample_rate > 0.0) || !std::isfinite(sample_rate)) return out;
    const double increment = kSymbolRate / sample_rate;
    const CarrierRotation rotation = carrier_rotation(increment);
    const auto expected = static_cast<std::size_t>(static_cast<double>(samples.size()) * increment) + 2;
    out.bits.reserve(expected);
    out.strengths.reserve(expected);

    double y = 0.0, x = 1.0, i_sum = 0.0, q_sum = 0.0, prev_i = 0.0, prev_q = 0.0;
    double phase = 1.0;
    bool have_previous = false;
    for (float sample : samples) {
        const double v = sample;
        const double rotated_y = rotation.cosine * y + rotation.sine * x;
        const double rotated_x = rotation.cosine * x - rotation.sine * y;
        y = rotated_y;
        x = rotated_x;
        i_sum += y * v;
        q_sum += x * v;
        phase += increment;
        if (phase < 1.0) continue;
        phase -= 1.0;
        if (!have_previous) {
            have_previous = true; // the first boundary has nothing to compare with
        } else {
            const double dot = prev_i * i_sum + prev_q * q_sum;
            out.bits.push_back(dot >= 0.0 ? 1 : 0);
            out.strengths.push_back(static_cast<float>(std::fabs(dot)));
            // Pull the boundary towards the signal's own at every sign change of the in-phase sum.
            if ((prev_i > 0.0) != (i_sum > 0.0)) {
                const double a = std::fabs(i_sum), b = std::fabs(prev_i);
                if (a + b > 0.0) phase += kTimingGain * (a - b) / (a + b);
            }
        }
        prev_i = i_sum;
        prev_q = q_sum;
        i_sum = 0.0;
        q_sum = 0.0;
    }
    return out;
}

Bits grade_reliability(std::span<const float> strengths) {
    const std::size_t n = strengths.size(), reach = kReliabilityReach;
    Bits grades(n, 255);
    // A recording with NaN samples gives NaN strengths, which would break the window's order:
    // such a decision was made on no usable signal, so it counts as strength 0.
    const auto strength = [&](std::size_t b) { return std::isnan(strengths[b]) ? 0.0f : strengths[b]; };
    // The window of decision b, [b - reach, b + reach] clipped to the stream, kept sorted as it
    // slides: one insertion and one removal per decision instead of a selection over the window.
    std::vector<float> window;
    for (std::size_t b = 0; b < std::min(n, reach); b++) window.push_back(strength(b));
    std::sort(window.begin(), window.end());
    for (std::size_t b = 0; b < n; b++) {
        if (b + reach < n) {
            const float entering = strength(b + reach);
            window.insert(std::upper_bound(window.begin(), window.end(), entering), entering);
        }
        if (b > reach) window.erase(std::lower_bound(window.begin(), window.end(), strength(b - reach - 1)));
        const double median = window[window.size() / 2];
        if (median > 0.0) {
            const double grade = std::floor(64.0 * strength(b) / median);
            grades[b] = static_cast<uint8_t>(std::min(255.0, grade));
        }
    }
    return grades;
}

std::optional<std::size_t> find_sync(std::span<const uint8_t> bits) {
    if (bits.size() < 64) return std::nullopt;
    uint64_t window = 0;
    for (std::size_t i = 0; i < bits.size(); i++) {
        window = (static_cast<uint64_t>(bits[i]) << 63) | (window >> 1);
        if (i >= 63 && window == kSyncPattern) return i + 1;
    }
    return std::nullopt;
}

BitBytes::BitBytes(Bits bits, Bits reliability)
    : bits_(std::move(bits)), bytes_(bits_.size(), 0), reliability_(std::move(reliability)) {
    refresh(0, bits_.size());
}

void BitBytes::refresh(std::size_t first, std::size_t end) {
    // Offset p covers bits p..p+7, so a change in [first, end) touches offsets first-7 .. end-1.
    const std::size_t from = first >= 7 ? first - 7 : 0;
    for (std::size_t p = from; p < end && p + 8 <= bits_.size(); p++) bytes_[p] = po32::byte_at(bits_, p);
}

void BitBytes::flip(std::size_t p) {
    bits_[p] ^= 1;
    refresh(p, p + 1);
}

void BitBytes::replace(std::size_t p, std::span<const uint8_t> replacement) {
    std::copy(replacement.begin(), replacement.end(), bits_.begin() + static_cast<long>(p));
    refresh(p, p + replacement.size());
}

void SpanOscillator::reset(double increment) {
    const CarrierRotation rotation = carrier_rotation(increment);
    sine_ = rotation.sine;
    cosine_ = rotation.cosine;
    y_.clear();
    x_.clear();
}

void SpanOscillator::ensure(std::size_t count) {
    if (count <= y_.size()) return;
    double y = y_.empty() ? 0.0 : y_.back(), x = x_.empty() ? 1.0 : x_.back();
    while (y_.size() < count) {
        const double rotated_y = cosine_ * y + sine_ * x;
        const double rotated_x = cosine_ * x - sine_ * y;
        y = rotated_y;
        x = rotated_x;
        y_.push_back(y);
        x_.push_back(x);
    }
}

SpanDemodulator::SpanDemodulator(std::span<const float> samples, double sample_rate, double start, double ppm,
                                 SpanOscillator &oscillator)
    : samples_(samples), oscillator_(oscillator), increment_(span_increment(sample_rate, ppm)) {
    const double first = std::floor(start);
    first_ = next_ = first <= 0.0 ? 0 : static_cast<std::size_t>(first);
    // Start part-way into the symbol so that its boundaries fall at start + k symbols.
    phase_ = -(start - first) * increment_;
}

std::span<const uint8_t> SpanDemodulator::bits(std::size_t count) {
    if (bits_.size() >= count || next_ >= samples_.size()) return {bits_.data(), std::min(count, bits_.size())};
    // The running sums live in locals for the loop: as members they would be stored and
    // reloaded around every push_back, which doubles the time of this, the hottest loop of
    // recovery. The arithmetic and its order are exactly those of one long call.
    double phase = phase_, i_sum = i_sum_, q_sum = q_sum_, prev_i = prev_i_, prev_q = prev_q_;
    std::size_t next = next_;
    while (bits_.size() < count && next < samples_.size()) {
        // Enough oscillator for the bits still wanted (and a symbol to spare); if the clock
        // runs slow, the outer loop comes round for more.
        const double wanted = static_cast<double>(count - bits_.size() + 1) / increment_ + 2.0;
        oscillator_.ensure(std::min(samples_.size() - first_, next - first_ + static_cast<std::size_t>(wanted)));
        const std::size_t end = std::min(samples_.size(), first_ + oscillator_.size());
        const float *samples = samples_.data();
        const double *ys = oscillator_.ys(), *xs = oscillator_.xs();
        for (; next < end && bits_.size() < count; next++) {
            const double v = samples[next];
            i_sum += ys[next - first_] * v;
            q_sum += xs[next - first_] * v;
            phase += increment_;
            if (phase < 1.0) continue;
            phase -= 1.0;
            bits_.push_back(prev_i * i_sum + prev_q * q_sum >= 0.0 ? 1 : 0);
            prev_i = i_sum;
            prev_q = q_sum;
            i_sum = 0.0;
            q_sum = 0.0;
        }
    }
    phase_ = phase;
    i_sum_ = i_sum;
    q_sum_ = q_sum;
    prev_i_ = prev_i;
    prev_q_ = prev_q;
    next_ = next;
    return {bits_.data(), std::min(count, bits_.size())};
}

Bits demod_span(std::span<const float> samples, double sample_rate, double start, double ppm, std::size_t count) {
    SpanOscillator oscillator(span_increment(sample_rate, ppm));
    SpanDemodulator span(samples, sample_rate, start, ppm, oscillator);
    auto bits = span.bits(count);
    return Bits(bits.begin(), bits.end());
}

} // namespace voltane::po32
