// The recording as a stream of symbol decisions, for the recovery decoder. Unlike the streaming
// demodulator, nothing here synchronises or checks: every decision is kept, so damage can be
// repaired afterwards with the whole picture in view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace voltane::po32 {

// Symbols per second, exactly (125000 / 104); the carrier runs at three times this rate.
inline constexpr double kSymbolRate = 125000.0 / 104.0;

// One byte per decision, 0 or 1. Index b is the decision made b / kSymbolRate seconds in.
using Bits = std::vector<uint8_t>;

// The whole recording's decisions, each with how strongly it was made: |prevI*I + prevQ*Q|, the
// size of the product its sign was read from. A symbol lost to a dropout gives a product near
// zero, while a clean symbol, inverted or not, gives one near the signal's symbol energy.
struct Demodulation {
    Bits bits;
    std::vector<float> strengths; // strengths[b] belongs to bits[b]
};

// Demodulates the whole recording in double precision: the streaming demodulator's symbol loop
// with an exact oscillator rotation and its timing nudge, every decision appended. Answers an
// empty stream when the rate is not a positive finite number.
Demodulation demodulate_bits(std::span<const float> samples, double sample_rate);

// A decision's reliability, one byte each: its strength in 64ths of the median strength of itself
// and the kReliabilityReach decisions on either side (fewer near the ends of `strengths`), at
// most 255; 255 where that median is zero (nothing to compare with). Below kUnreliable a decision
// was made on (almost) no signal.
//
// The reference is local so that it follows the signal: a level that drifts over the transfer
// (acoustic capture, automatic gain) moves the median with it, and silence recorded after the
// transfer cannot drag it down, since the window of any decision of the transfer holds more of
// the transfer than of the silence. A dropout spoils only a handful of decisions of a window.
inline constexpr uint8_t kUnreliable = 16;
inline constexpr std::size_t kReliabilityReach = 256;
Bits grade_reliability(std::span<const float> strengths);

// The index just after the first place where 64 consecutive decisions spell the last eight
// preamble bytes (0x55 0x55 0x55 0x55 0x14 0x19 0x9D 0xCF, least significant bit first), or
// nothing when the pattern does not occur.
std::optional<std::size_t> find_sync(std::span<const uint8_t> bits);

// The byte formed by bits p..p+7, bit p least significant. The caller checks the length.
inline uint8_t byte_at(std::span<const uint8_t> bits, std::size_t p) {
    uint8_t byte = 0;
    for (int i = 0; i < 8; i++) byte = static_cast<uint8_t>(byte | (bits[p + i] << i));
    return byte;
}

// Where packets are read from: a stream of decisions, optionally the byte at every bit offset
// computed beforehand (the recovery walk reads bytes at arbitrary offsets thousands of times;
// the table turns each read into one look-up), and optionally each decision's reliability
// (grade_reliability); without it every decision counts as reliable.
struct BitSource {
    std::span<const uint8_t> bits;
    const uint8_t *bytes = nullptr; // bytes[p] == byte_at(bits, p) for p + 8 <= bits.size()
    std::span<const uint8_t> reliability = {}; // empty, or one per decision

    std::size_t size() const { return bits.size(); }
    bool unreliable(std::size_t p) const { return !reliability.empty() && reliability[p] < kUnreliable; }
    uint8_t byte_at(std::size_t p) const { return bytes != nullptr ? bytes[p] : po32::byte_at(bits, p); }
};

// A stream of decisions that keeps its byte table up to date as decisions are changed. The
// reliabilities (empty, or one per decision) stay as the demodulation graded them.
class BitBytes {
  public:
    explicit BitBytes(Bits bits, Bits reliability = {});

    std::size_t size() const { return bits_.size(); }
    BitSource source() const { return {bits_, bytes_.data(), reliability_}; }
    std::span<const uint8_t> bits() const { return bits_; }

    void flip(std::size_t p);
    // Overwrites decisions from `p` on with `replacement`.
    void replace(std::size_t p, std::span<const uint8_t> replacement);

  private:
    void refresh(std::size_t first, std::size_t end); // bytes for offsets whose bits changed

    Bits bits_;
    std::vector<uint8_t> bytes_;
    Bits reliability_;
};

// The local oscillator of a span demodulation for one clock: its value at every sample since
// the span's start. It depends only on the clock, never on where the span starts, so the many
// spans tried at one clock share one table (grown on demand) instead of each rotating it.
class SpanOscillator {
  public:
    explicit SpanOscillator(double increment) { reset(increment); }

    // Starts over for another clock, keeping the storage (tables run to a megabyte).
    void reset(double increment);

    // The sine and cosine components after `k` + 1 rotations from (y, x) = (0, 1).
    double y(std::size_t k) const { return y_[k]; }
    double x(std::size_t k) const { return x_[k]; }
    std::size_t size() const { return y_.size(); }
    const double *ys() const { return y_.data(); }
    const double *xs() const { return x_.data(); }
    void ensure(std::size_t count);

  private:
    double sine_ = 0, cosine_ = 1;
    std::vector<double> y_, x_;
};

// Demodulates a short span again from a chosen (fractional) start sample and with a chosen
// clock error, so a damaged packet can be read with other timing. The oscillator starts afresh
// and the previous symbol is zero, so the first decision has no reference and always reads 1;
// there is no timing nudge. Bits are produced on demand: asking for more continues where the
// last call stopped, which gives exactly the bits one longer call would have given.
class SpanDemodulator {
  public:
    // `oscillator` belongs to the same clock error (`ppm`) and must outlive the demodulator.
    SpanDemodulator(std::span<const float> samples, double sample_rate, double start, double ppm,
                    SpanOscillator &oscillator);

    // The first `count` bits, or all the samples give when they end sooner.
    std::span<const uint8_t> bits(std::size_t count);

  private:
    std::span<const float> samples_;
    SpanOscillator &oscillator_;
    std::size_t first_ = 0, next_ = 0;
    double increment_ = 0, phase_ = 0;
    double i_sum_ = 0, q_sum_ = 0, prev_i_ = 0, prev_q_ = 0;
    Bits bits_;
};

// The symbol phase increment per sample for a clock error of `ppm` parts per million.
double span_increment(double sample_rate, double ppm);

// One-shot form: demodulates `count` bits from `start` with a clock error of `ppm`.
Bits demod_span(std::span<const float> samples, double sample_rate, double start, double ppm, std::size_t count);

} // namespace voltane::po32
