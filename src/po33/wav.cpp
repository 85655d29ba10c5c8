/*
 * Turns WAV bytes into interleaved floats, judges whether the two channels are usable, and builds
 * mono WAV files. wav_to_pcm has find_chunks locate the format and the audio, then refuses in
 * steps, from the container to the sample format to length and memory, and converts samples only
 * after all of these pass. The helpers that read bytes do no bounds checks of their own, so each
 * relies on a test made earlier by its caller. check_stereo works on the converted samples and is
 * a separate call.
 */
#include "po33/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace voltane::po33 {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::uint32_t kMinRate = 36001;
constexpr std::uint32_t kMaxRate = 96000;
// Decoding keeps the file, the converted samples and per-frame work arrays, plus the
// demodulator's symbol values (24 bytes per carrier cycle at 7812.5 Hz) and about 48 MB of fixed
// buffers. Beyond this total the recording is refused rather than risk running out of memory.
constexpr std::uint64_t kMemoryLimit = 536870912;
constexpr std::uint64_t kFixedDecodeBytes = 50331648;

// Little-endian read; the caller must know that two bytes exist at this position.
std::uint16_t u16_at(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t u32_at(std::span<const std::uint8_t> bytes, std::uint64_t at) {
    // Each byte is widened before its shift, so a top byte of 128 or more does not land in the
    // sign bit of an int.
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool id_at(std::span<const std::uint8_t> bytes, std::uint64_t at, const char *id) {
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}

Po33Error format_error(std::string detail) { return make_error("wav-format", std::move(detail)); }

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits = 0;
};

struct Layout {
    Format format;
    std::uint64_t data_start = 0;
    std::uint64_t data_size = 0; // cut at the end of the file
};

Result<Format, Po33Error> read_format(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < 16) return fail(format_error("the format chunk is too short"));
    Format format{u16_at(chunk, 0), u16_at(chunk, 2), u32_at(chunk, 4), u16_at(chunk, 14)};
    // An extensible chunk keeps its real tag in the sub-format, so after this step the rest of the
    // code sees 1 or 3 just as in a plain file. Bytes 24 and 25 are read, hence the minimum of 26.
    if (format.tag == kTagExtensible) {
        if (chunk.size() < 26) return fail(format_error("the extensible format chunk is too short"));
        format.tag = u16_at(chunk, 24); // the first two bytes of the sub-format GUID
    }
    return format;
}

// Walks the chunks after the RIFF header until both the format and the data chunk are known.
Result<Layout, Po33Error> find_chunks(std::span<const std::uint8_t> file) {
    const std::uint64_t end = file.size();
    std::optional<Format> format;
    std::optional<std::uint64_t> data_start;
    std::uint64_t data_size = 0;
    std::uint64_t at = 12;
    // Eight bytes must remain for the id and the size, which also keeps end - start from going
    // below zero. The walk stops once both chunks are known, in whichever order they came.
    while (at + 8 <= end && !(format && data_start)) {
        const std::uint32_t declared = u32_at(file, at + 4);
        const std::uint64_t start = at + 8;
        const std::uint64_t present = std::min<std::uint64_t>(declared, end - start);
        if (id_at(file, at, "fmt ")) {
            auto read = read_format(file.subspan(start, present));
            if (!read) return fail(read.error());
            format = *read;
        } else if (id_at(file, at, "data")) {
            data_start = start;
            const bool open_ended = declared == 0 || declared == 0xFFFFFFFF;
            data_size = open_ended ? end - start : present;
        }
        // Chunks are padded to an even length: a declared size of 5 moves on by 6. The declared
        // size is used, not the cut one, so a chunk that runs past the end of the file also ends
        // the walk. The 64-bit position cannot overflow from a 32-bit size.
        at = start + declared + (declared & 1);
    }
    if (!format) return fail(format_error("no format chunk"));
    if (!data_start) return fail(format_error("no audio data"));
    return Layout{*format, *data_start, data_size};
}

// Wider than what a backup may use, so that a mono file with 8-bit or 64-bit samples is reported
// as mono rather than as a bad format.
bool supported(const Format &format) {
    if (format.tag == kTagPcm)
        return format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    if (format.tag == kTagFloat) return format.bits == 32 || format.bits == 64;
    return false;
}

// Expects a format that passed supported, so a tag other than PCM can only be float.
bool usable_for_backup(const Format &format) {
    if (format.tag == kTagPcm) return format.bits == 16 || format.bits == 24 || format.bits == 32;
    return format.bits == 32; // float
}

// Scales integers by their full range, so the lowest 16-bit value, bytes 00 80, gives -1.0. Float
// samples are taken over unscaled. The default case means 32 bits, as usable_for_backup has ruled
// out other sizes.
float sample_at(const std::uint8_t *p, const Format &format) {
    switch (format.bits) {
    case 16: return static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    case 24: {
        // Shift into the top of 32 bits and back down, so the sign extends.
        const auto top = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                   static_cast<std::uint32_t>(p[1]) << 16 |
                                                   static_cast<std::uint32_t>(p[2]) << 24);
        // Bytes FF FF FF become 0xFFFFFF00 in top, which shifts down to -1 and not to 16777215.
        return static_cast<float>(top >> 8) / 8388608.0f;
    }
    default: {
        std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                             static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        if (format.tag == kTagFloat) {
            float value;
            std::memcpy(&value, &bits, 4);
            return value;
        }
        return static_cast<float>(static_cast<std::int32_t>(bits)) / 2147483648.0f;
    }
    }
}

} // namespace

Result<StereoPcm, Po33Error> wav_to_pcm(std::span<const std::uint8_t> file) {
    if (file.size() >= kMaxRecordingFileBytes)
        return fail(make_error("too-long", "the file is larger than any backup can be"));
    if (file.size() < 12 || !id_at(file, 0, "RIFF") || !id_at(file, 8, "WAVE"))
        return fail(make_error("not-wav", "not a RIFF/WAVE file"));

    auto layout = find_chunks(file);
    if (!layout) return fail(layout.error());
    const Format &format = layout->format;
    if (format.sample_rate == 0 || format.channels == 0)
        return fail(format_error("zero channels or sample rate"));
    if (!supported(format))
        return fail(format_error("format " + std::to_string(format.tag) + " at " + std::to_string(format.bits) +
                                 " bits is not supported"));

    const std::uint64_t bytes_per_sample = format.bits / 8;
    // The checks above leave neither factor zero. Division drops a partial last frame: 10 bytes of
    // 16-bit stereo make 2 frames and leave 2 bytes unread. An empty data chunk gives 0 frames and
    // is accepted here; check_stereo refuses it later.
    const std::uint64_t frames = layout->data_size / (bytes_per_sample * format.channels);
    if (format.channels == 1) return fail(make_error("mono", "the recording has one channel"));
    if (format.channels != 2)
        return fail(format_error("the recording has " + std::to_string(format.channels) + " channels, a backup has 2"));
    if (!usable_for_backup(format)) return fail(format_error("a backup needs 16, 24 or 32-bit PCM or 32-bit float"));

    if (format.sample_rate < kMinRate || format.sample_rate > kMaxRate)
        return fail(make_error("sample-rate", std::to_string(format.sample_rate) + " Hz is not supported (up to 96 kHz)"));
    const double seconds = static_cast<double>(frames) / format.sample_rate;
    if (seconds > kMaxRecordingSeconds)
        return fail(make_error("too-long", "longer than " + std::to_string(static_cast<int>(kMaxRecordingSeconds)) + " s"));

    // The frame count is bounded now (at most 360 s at 96 kHz), so none of this can overflow.
    const std::uint64_t estimate = std::max<std::uint64_t>(file.size(), 2 * bytes_per_sample * frames) + 8 * frames +
                                   static_cast<std::uint64_t>(seconds * 7812.5 * 24) + kFixedDecodeBytes;
    // For 360 s at 96 kHz there are 34560000 frames. With 16-bit samples the sum is 138240000 +
    // 276480000 + 67500000 + 50331648 = 532551648 plus headers, just under the limit. With 24-bit
    // samples the first term grows to 207360000 and the recording is refused.
    if (estimate > kMemoryLimit)
        return fail(make_error("too-large", "decoding would need about " + std::to_string(estimate / 1048576) +
                                                " MB; record at 48 kHz or split the recording"));

    StereoPcm pcm;
    pcm.sample_rate = format.sample_rate;
    pcm.frames = frames;
    pcm.interleaved.resize(2 * frames);
    const std::uint8_t *data = file.data() + layout->data_start;
    // The size of the data was cut at the end of the file and frames was rounded down from it, so
    // the last sample read still lies inside the file.
    for (std::uint64_t i = 0; i < 2 * frames; i++) pcm.interleaved[i] = sample_at(data + i * bytes_per_sample, format);
    return pcm;
}

// Sums powers over the whole recording in double, then compares loudness and likeness. The order
// of the tests matters, since the later ones divide by or scale with values the earlier ones have
// shown to be above zero.
Status<Po33Error> check_stereo(const StereoPcm &pcm) {
    double left_power = 0, right_power = 0, difference_power = 0, cross = 0;
    for (std::uint64_t i = 0; i < pcm.frames; i++) {
        const double left = pcm.interleaved[2 * i];
        const double right = pcm.interleaved[2 * i + 1];
        left_power += left * left;
        right_power += right * right;
        difference_power += (left - right) * (left - right);
        cross += left * right;
    }
    const double frames = static_cast<double>(pcm.frames);
    const double left_rms = std::sqrt(left_power / frames);
    const double right_rms = std::sqrt(right_power / frames);
    const double louder = std::max(left_rms, right_rms);
    const double quieter = std::min(left_rms, right_rms);
    // With no frames the divisions above give NaN rather than a trap, and the frame count is
    // tested first to catch it.
    if (pcm.frames == 0 || !(louder >= 0.00001)) return fail(make_error("no-signal", "both channels are silent"));
    if (quieter < 0.01 * louder) return fail(make_error("one-channel-silent", "one channel is silent"));
    // Correlation ignores loudness: if right is exactly half of left it is 1, although the
    // difference is still half of the louder level. The second test below compares the difference
    // with the louder channel instead.
    const double correlation = cross / std::sqrt(left_power * right_power);
    const double difference_rms = std::sqrt(difference_power / frames);
    if (correlation > 0.999 || difference_rms < 0.01 * louder)
        return fail(make_error("same-channels", "both channels carry the same signal"));
    return Unit{};
}

// Fills a buffer of the exact final size, a 44-byte header and then the samples. The writers share
// one position, so their calls must follow the order of the fields in the file.
std::vector<std::uint8_t> write_mono_i16(std::span<const std::int16_t> samples, std::uint32_t sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
    std::vector<std::uint8_t> out(44 + std::size_t{data_bytes});
    std::size_t at = 0;
    auto text = [&](const char *id) {
        std::memcpy(out.data() + at, id, 4);
        at += 4;
    };
    auto u16 = [&](std::uint16_t v) {
        out[at++] = static_cast<std::uint8_t>(v);
        out[at++] = static_cast<std::uint8_t>(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    };
    text("RIFF");
    // The RIFF size leaves out its own eight leading bytes: 3 samples give 6 data bytes, a size of
    // 42 and a file of 50 bytes.
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // integer PCM
    u16(1); // mono
    u32(sample_rate);
    u32(2 * sample_rate); // byte rate
    u16(2);               // block align
    u16(16);
    text("data");
    u32(data_bytes);
    for (std::int16_t sample : samples) u16(static_cast<std::uint16_t>(sample));
    return out;
}

} // namespace voltane::po33
