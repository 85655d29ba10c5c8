// Reading and writing WAV files for voltane-cli.
#pragma once

#include "commands/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace voltane::cli {

struct WavAudio {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::vector<float> interleaved; // channels × frames, each sample in -1..1
    std::size_t frames() const { return channels ? interleaved.size() / channels : 0; }
};

// Parses WAV bytes: PCM 8-, 16-, 24- or 32-bit integer or 32-bit float (also in the extensible
// format), any number of channels. A data chunk whose size is 0 or runs past the end of the file
// (as recorders that were stopped abruptly leave it) is read to the end of the file.
Result<WavAudio> parse_wav(std::span<const std::uint8_t> bytes);

// The average of all channels, frame by frame.
std::vector<float> mix_to_mono(const WavAudio &audio);

// A 16-bit mono PCM WAV: each float clamped to -1..1, negatives × 32768, positives × 32767,
// truncated toward zero.
std::vector<std::uint8_t> encode_wav_mono16(std::span<const float> samples, std::uint32_t sample_rate);

Result<std::vector<std::uint8_t>> read_file(const std::string &path);
Status<> write_file(const std::string &path, std::span<const std::uint8_t> bytes);

} // namespace voltane::cli
