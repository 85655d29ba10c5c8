/*
 * Converts between WAV bytes and float samples and moves whole files in and out of memory.
 * parse_wav walks the chunks, lets parse_fmt validate the format, then runs decode_sample over the
 * data chunk; mix_to_mono reduces the result to one channel. encode_wav_mono16 goes the other way
 * with a fixed 44-byte header. Multi-byte fields are assembled byte by byte, so the host's byte
 * order does not matter. Failures come back as error results with a message.
 */
#include "cli/wav_io.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace voltane::cli {

namespace {

// The top byte is widened to unsigned before the shift, since as an int a value of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t le32(const std::uint8_t *p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t> &out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t> &out, const char *tag) { out.insert(out.end(), tag, tag + 4); }

struct Format {
    std::uint16_t code = 0; // 1 integer PCM, 3 float
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits = 0;
};

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Reads the fixed fields and refuses what decode_sample cannot handle. Rejecting zero channels
// here also keeps the frame size in parse_wav from being zero, which it divides by.
Result<Format> parse_fmt(const std::uint8_t *p, std::uint32_t size) {
    if (size < 16) return fail(std::string("WAV fmt chunk is too short"));
    Format format;
    format.code = le16(p);
    format.channels = le16(p + 2);
    format.sample_rate = le32(p + 4);
    format.bits = le16(p + 14);
    // The extensible header names the real format in the first two bytes of its sub-format GUID.
    if (format.code == kFormatExtensible && size >= 26) format.code = le16(p + 24);
    if (format.channels == 0) return fail(std::string("WAV file declares 0 channels"));
    if (format.sample_rate == 0) return fail(std::string("WAV file declares a sample rate of 0"));
    const bool pcm = format.code == kFormatPcm &&
                     (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32);
    const bool float32 = format.code == kFormatFloat && format.bits == 32;
    if (!pcm && !float32)
        return fail("unsupported WAV sample format (format " + std::to_string(format.code) + ", " +
                    std::to_string(format.bits) + " bits); use 8/16/24/32-bit PCM or 32-bit float");
    return format;
}

// Relies on a format that parse_fmt accepted: the default branch therefore means 32-bit PCM, and p
// must have bits / 8 readable bytes.
float decode_sample(const std::uint8_t *p, const Format &format) {
    if (format.code == kFormatFloat) {
        std::uint32_t bits = le32(p);
        float value;
        std::memcpy(&value, &bits, 4);
        // NaN and infinity become silence, so that they do not spread through later sums such as
        // the one in mix_to_mono.
        return std::isfinite(value) ? value : 0.0f;
    }
    switch (format.bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
    case 24: {
        // Places the three bytes in the top of a 32-bit integer, then shifts right so the sign
        // fills the upper byte: 00 00 80 becomes 0x80000000, then -8388608, which scales to -1.0.
        std::int32_t v = static_cast<std::int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<std::uint32_t>(p[2]) << 24)) >> 8;
        return static_cast<float>(v / 8388608.0);
    }
    // Dividing in double is exact, so the value is rounded only once, on conversion to float.
    default: return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

} // namespace

Result<WavAudio> parse_wav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(std::string("not a WAV file (no RIFF/WAVE header)"));
    std::optional<Format> format;
    std::size_t at = 12;
    // Each pass needs a full 8-byte chunk header; fewer leftover bytes end the walk.
    while (at + 8 <= bytes.size()) {
        const std::uint8_t *chunk = bytes.data() + at;
        std::uint64_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t remaining = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size > remaining) return fail(std::string("WAV fmt chunk is cut off"));
            auto parsed = parse_fmt(bytes.data() + body, static_cast<std::uint32_t>(size));
            if (!parsed) return fail(parsed.error());
            format = *parsed;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return fail(std::string("WAV data chunk comes before its fmt chunk"));
            // Without this clamp a declared size past the end would make the decode loop read
            // outside the buffer.
            if (size == 0 || size > remaining) size = remaining;
            const std::size_t sample_bytes = format->bits / 8;
            const std::size_t frame_bytes = sample_bytes * format->channels;
            // Integer division drops an incomplete last frame: 7 bytes of 16-bit stereo, at 4
            // bytes a frame, give one frame.
            const std::size_t frames = static_cast<std::size_t>(size) / frame_bytes;
            WavAudio audio;
            audio.sample_rate = format->sample_rate;
            audio.channels = format->channels;
            audio.interleaved.resize(frames * format->channels);
            for (std::size_t i = 0; i < audio.interleaved.size(); i++)
                audio.interleaved[i] = decode_sample(bytes.data() + body + i * sample_bytes, *format);
            return audio;
        }
        // Odd-sized chunks are followed by a pad byte. A 3-byte chunk whose body starts at 20 puts
        // the next header at 24. Taking the smaller size keeps a false length from carrying the
        // position far past the end.
        at = body + static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining)) + (size & 1);
    }
    return fail(std::string(format ? "WAV file has no data chunk" : "WAV file has no fmt chunk"));
}

std::vector<float> mix_to_mono(const WavAudio &audio) {
    // A mono file needs no averaging, so its samples are returned as a copy.
    if (audio.channels == 1) return audio.interleaved;
    std::vector<float> mono(audio.frames());
    for (std::size_t f = 0; f < mono.size(); f++) {
        float sum = 0;
        for (std::size_t c = 0; c < audio.channels; c++) sum += audio.interleaved[f * audio.channels + c];
        mono[f] = sum / static_cast<float>(audio.channels);
    }
    return mono;
}

std::vector<std::uint8_t> encode_wav_mono16(std::span<const float> samples, std::uint32_t sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // This size counts what follows the field itself: the 44 header bytes less the first 8, plus
    // the data.
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, 1);
    put32(out, sample_rate);
    // Bytes per second, followed by bytes per frame and bits per sample: one channel of two bytes
    // each.
    put32(out, sample_rate * 2);
    put16(out, 2);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_bytes);
    for (float sample : samples) {
        // NaN is handled first because fmin ignores it and would return 1, turning it into a
        // full-scale sample.
        float clamped = std::isnan(sample) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, sample));
        // The two scales match the uneven range of int16: 1.0 × 32768 would not fit, while -1.0 ×
        // 32768 just does.
        auto value = static_cast<std::int16_t>(clamped < 0 ? clamped * 32768.0f : clamped * 32767.0f);
        put16(out, static_cast<std::uint16_t>(value));
    }
    return out;
}

Result<std::vector<std::uint8_t>> read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path + ": " + std::strerror(errno));
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail("cannot read " + path);
    return bytes;
}

// An existing file is emptied on opening, so a failed write does not leave the old content in
// place.
Status<> write_file(const std::string &path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot create " + path + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes buffered bytes out before the check below; otherwise a full disk might show up only
    // in the destructor, which reports nothing.
    out.flush();
    if (!out) return fail("cannot write " + path);
    return Unit{};
}

} // namespace voltane::cli
