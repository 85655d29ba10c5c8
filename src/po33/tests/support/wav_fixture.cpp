/*
 * Builds WAV files in memory, from loose samples up to a whole transmitter recording. Samples are
 * first encoded in the chosen format, then make_wav puts the header in front; both steps need the
 * same WavFormat or the header won't describe the data. The data chunk comes last with nothing
 * after it, which lets the silent variant grow a finished file in place.
 */
#include "support/wav_fixture.h"

#include <cmath>
#include <cstring>

namespace po33cmdtest {

namespace {
// Writes the low `bytes` bytes, lowest first, and drops the rest. Negative samples rely on this:
// -2 cast to 64 bits still gives FE FF in two bytes.
void put(std::vector<std::uint8_t> &out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void put_id(std::vector<std::uint8_t> &out, const char *id) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(id[i]));
}
} // namespace

std::vector<std::uint8_t> make_wav(const WavFormat &format, const std::vector<std::uint8_t> &data) {
    std::vector<std::uint8_t> out;
    put_id(out, "RIFF");
    put(out, 0, 4); // patched below
    put_id(out, "WAVE");
    if (format.chunk_before_format) {
        put_id(out, "LIST");
        // The size leaves out the pad byte, so a reader that skips just 3 bytes lands one short of
        // the next chunk id.
        put(out, 3, 4);
        out.insert(out.end(), {'a', 'b', 'c', 0}); // three bytes and the pad byte
    }
    const std::uint32_t format_size = format.format_chunk_size.value_or(format.extensible ? 40 : 16);
    std::vector<std::uint8_t> chunk;
    put(chunk, format.extensible ? 0xFFFE : format.tag, 2);
    put(chunk, format.channels, 2);
    put(chunk, format.sample_rate, 4);
    put(chunk, static_cast<std::uint64_t>(format.sample_rate) * format.channels * format.bits / 8, 4);
    put(chunk, format.channels * format.bits / 8, 2);
    put(chunk, format.bits, 2);
    if (format.extensible) {
        put(chunk, 22, 2);        // extension size
        put(chunk, format.bits, 2); // valid bits
        put(chunk, 3, 4);         // channel mask
        put(chunk, format.tag, 2);  // sub-format GUID starts with the real tag
        const std::uint8_t guid_rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        chunk.insert(chunk.end(), guid_rest, guid_rest + 14);
    }
    // Cuts or pads the body to match the size written in front of it: 14 drops the bits field, and
    // 24 in the extensible form ends just before the sub-format.
    chunk.resize(format_size, 0);
    put_id(out, "fmt ");
    put(out, format_size, 4);
    out.insert(out.end(), chunk.begin(), chunk.end());
    put_id(out, "data");
    put(out, format.declared_data_size.value_or(static_cast<std::uint32_t>(data.size())), 4);
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size counts what follows its own first 8 bytes.
    const std::uint64_t riff_size = out.size() - 8;
    for (int i = 0; i < 4; i++) out[4 + i] = static_cast<std::uint8_t>(riff_size >> (8 * i));
    return out;
}

std::vector<std::uint8_t> make_silent_wav(const WavFormat &format, std::uint64_t frames) {
    std::vector<std::uint8_t> out = make_wav(format, {});
    const std::uint64_t data_size = frames * format.channels * (format.bits / 8);
    // Without data the file ends in the data chunk's size, so the last four bytes are the field to
    // patch.
    const std::size_t size_field = out.size() - 4;
    for (int i = 0; i < 4; i++) out[size_field + i] = static_cast<std::uint8_t>(data_size >> (8 * i));
    out.resize(out.size() + data_size, 0);
    return out;
}

std::vector<std::uint8_t> encode_samples(const WavFormat &format, const std::vector<double> &interleaved) {
    std::vector<std::uint8_t> out;
    for (double sample : interleaved) {
        if (format.tag == 3 && format.bits == 32) {
            const float value = static_cast<float>(sample);
            std::uint32_t bits;
            std::memcpy(&bits, &value, 4);
            put(out, bits, 4);
        } else if (format.tag == 3) {
            std::uint64_t bits;
            std::memcpy(&bits, &sample, 8);
            put(out, bits, 8);
        } else if (format.bits == 8) {
            // 8-bit samples are unsigned around 128: 0.5 rounds to 64 and is stored as 192.
            out.push_back(static_cast<std::uint8_t>(std::lround(sample * 127) + 128));
        } else {
            const double scale = std::ldexp(1.0, format.bits - 1);
            // At 16 bits 1.0 would become 32768 and is held at 32767, while -1.0 fits as -32768.
            // Input below -1.0 isn't held.
            const double limit = scale - 1;
            const auto value = static_cast<std::int64_t>(std::lround(std::fmin(sample * scale, limit)));
            put(out, static_cast<std::uint64_t>(value), format.bits / 8);
        }
    }
    return out;
}

std::vector<std::uint8_t> wav_of_recording(const po33test::Recording &recording, WavFormat format) {
    format.sample_rate = static_cast<std::uint32_t>(recording.sample_rate);
    format.channels = 2;
    return make_wav(format, encode_samples(format, std::vector<double>(recording.samples.begin(), recording.samples.end())));
}

std::vector<double> stereo_tones(std::size_t frames, double left_gain, double right_gain, bool same) {
    std::vector<double> out(2 * frames);
    for (std::size_t i = 0; i < frames; i++) {
        // Pitch and phase differ between the channels, so equal gains still give two signals;
        // `same` ignores right_gain.
        const double left = left_gain * std::sin(0.05 * static_cast<double>(i));
        out[2 * i] = left;
        out[2 * i + 1] = same ? left : right_gain * std::sin(0.031 * static_cast<double>(i) + 1);
    }
    return out;
}

const std::vector<std::uint8_t> &standard_coded_body() {
    static const std::vector<std::uint8_t> body = po33test::random_coded_body(7000, 21);
    return body;
}

} // namespace po33cmdtest
