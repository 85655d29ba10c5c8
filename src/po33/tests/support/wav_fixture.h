// WAV files for the PO-33 command tests, written byte by byte here (not with the code under
// test) so each test can bend exactly one field of the header.
#pragma once

#include "support/po33_transmitter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace po33cmdtest {

struct WavFormat {
    std::uint16_t tag = 1; // 1 integer PCM, 3 float
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 48000;
    std::uint16_t bits = 16;
    bool extensible = false; // write tag 0xFFFE with the real tag in the sub-format
    std::optional<std::uint32_t> declared_data_size; // default: the real size
    std::optional<std::uint32_t> format_chunk_size;  // default: 16, or 40 when extensible
    bool chunk_before_format = false;                // a "LIST" chunk with an odd size first
};

// A WAV file with `data` as its data chunk.
std::vector<std::uint8_t> make_wav(const WavFormat &format, const std::vector<std::uint8_t> &data);

// A WAV file whose data chunk holds `frames` frames of silence, built without an extra copy so
// that files of a few hundred megabytes stay cheap.
std::vector<std::uint8_t> make_silent_wav(const WavFormat &format, std::uint64_t frames);

// Interleaved samples written in `format` (integer formats scale by 2^(bits-1) and
// round; float formats store the value).
std::vector<std::uint8_t> encode_samples(const WavFormat &format, const std::vector<double> &interleaved);

// A recording of the test transmitter as a WAV file in `format` (its rate and
// channels are taken from the recording).
std::vector<std::uint8_t> wav_of_recording(const po33test::Recording &recording, WavFormat format = {});

// A stereo test signal: different tones in each channel unless told otherwise.
std::vector<double> stereo_tones(std::size_t frames, double left_gain = 0.5, double right_gain = 0.5,
                                 bool same = false);

// The coded body the decode command tests transmit (7000 bytes, seed 21), made once.
const std::vector<std::uint8_t> &standard_coded_body();

} // namespace po33cmdtest
