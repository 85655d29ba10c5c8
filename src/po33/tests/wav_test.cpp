/*
 * Checks the way from WAV bytes to stereo samples, the rule that both channels must carry a usable
 * signal, and the mono writer. Input files come from the fixture, which writes headers on its own,
 * and from sox where it is installed, so a mistake in the reader isn't mirrored in its input.
 * Tables of cases run through one loop per test and compare error codes and detail texts exactly.
 */
#include "po33/wav.h"

#include "support/wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace voltane::po33;
using po33cmdtest::encode_samples;
using po33cmdtest::make_silent_wav;
using po33cmdtest::make_wav;
using po33cmdtest::stereo_tones;
using po33cmdtest::WavFormat;

namespace {

// stereo_tones gives two samples per frame whatever format.channels says. Other channel counts
// regroup the same 9600 samples by default: 9600 mono frames, or 3200 of three channels.
std::vector<std::uint8_t> tone_wav(const WavFormat &format, std::size_t frames = 4800) {
    return make_wav(format, encode_samples(format, stereo_tones(frames)));
}

struct RefusedCase {
    const char *name;
    std::vector<std::uint8_t> file;
    const char *code;
    const char *detail;
};

// Starts from the default 16-bit 48 kHz stereo format, so a case names just what it changes. The
// plain function pointer accepts lambdas without captures, so a change can't use local variables.
WavFormat with(void (*change)(WavFormat &)) {
    WavFormat format;
    change(format);
    return format;
}

} // namespace

TEST(WavIntake, RefusesWhatCannotBeABackupRecording) {
    std::vector<std::uint8_t> rifx = tone_wav({});
    rifx[3] = 'X';
    // The data chunk follows WAVE at once and is complete, so the missing format is what must be
    // reported.
    std::vector<std::uint8_t> no_format = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                           'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    std::vector<std::uint8_t> no_data = tone_wav({});
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format body: the file ends where the
    // data chunk would start.
    no_data.resize(12 + 8 + 16); // cut right after the format chunk
    // Some rows also fix the order of the checks. An 8-bit mono file must be reported as mono, so
    // channels are judged before sample depth, and zero channels are reported although that file
    // has no audio bytes either. A format size of 14 loses the bits field, and 24 in an extensible
    // header loses the sub-format. Extensible ADPCM must be named by its real tag 2, not by
    // 0xFFFE. 36000 Hz is refused here while 36001 Hz is accepted further down, so the lower bound
    // is exclusive.
    const std::vector<RefusedCase> cases = {
        {"eleven bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, "not-wav", "not a RIFF/WAVE file"},
        {"not RIFF", rifx, "not-wav", "not a RIFF/WAVE file"},
        {"no format chunk", no_format, "wav-format", "no format chunk"},
        {"no data chunk", no_data, "wav-format", "no audio data"},
        {"short format", tone_wav(with([](WavFormat &s) { s.format_chunk_size = 14; })), "wav-format",
         "the format chunk is too short"},
        {"short extensible format",
         tone_wav(with([](WavFormat &s) { s.extensible = true, s.format_chunk_size = 24; })), "wav-format",
         "the extensible format chunk is too short"},
        {"zero channels", make_wav(with([](WavFormat &s) { s.channels = 0; }), {}), "wav-format",
         "zero channels or sample rate"},
        {"zero rate", tone_wav(with([](WavFormat &s) { s.sample_rate = 0; })), "wav-format",
         "zero channels or sample rate"},
        {"12-bit PCM", make_wav(with([](WavFormat &s) { s.bits = 12; }), std::vector<std::uint8_t>(64)), "wav-format",
         "format 1 at 12 bits is not supported"},
        {"16-bit float", make_wav(with([](WavFormat &s) { s.tag = 3; }), std::vector<std::uint8_t>(64)), "wav-format",
         "format 3 at 16 bits is not supported"},
        {"ADPCM", make_wav(with([](WavFormat &s) { s.tag = 2, s.bits = 4; }), std::vector<std::uint8_t>(64)),
         "wav-format", "format 2 at 4 bits is not supported"},
        {"extensible ADPCM",
         make_wav(with([](WavFormat &s) { s.extensible = true, s.tag = 2; }), std::vector<std::uint8_t>(64)),
         "wav-format", "format 2 at 16 bits is not supported"},
        {"mono", tone_wav(with([](WavFormat &s) { s.channels = 1; })), "mono", "the recording has one channel"},
        {"mono 8-bit", tone_wav(with([](WavFormat &s) { s.channels = 1, s.bits = 8; })), "mono",
         "the recording has one channel"},
        {"three channels", tone_wav(with([](WavFormat &s) { s.channels = 3; })), "wav-format",
         "the recording has 3 channels, a backup has 2"},
        {"8-bit stereo", tone_wav(with([](WavFormat &s) { s.bits = 8; })), "wav-format",
         "a backup needs 16, 24 or 32-bit PCM or 32-bit float"},
        {"64-bit float stereo", tone_wav(with([](WavFormat &s) { s.tag = 3, s.bits = 64; })), "wav-format",
         "a backup needs 16, 24 or 32-bit PCM or 32-bit float"},
        {"32 kHz", tone_wav(with([](WavFormat &s) { s.sample_rate = 32000; })), "sample-rate",
         "32000 Hz is not supported (up to 96 kHz)"},
        {"36 kHz", tone_wav(with([](WavFormat &s) { s.sample_rate = 36000; })), "sample-rate",
         "36000 Hz is not supported (up to 96 kHz)"},
        {"96.001 kHz", tone_wav(with([](WavFormat &s) { s.sample_rate = 96001; })), "sample-rate",
         "96001 Hz is not supported (up to 96 kHz)"},
    };
    for (const auto &c : cases) {
        auto pcm = wav_to_pcm(c.file);
        ASSERT_FALSE(pcm.ok()) << c.name;
        EXPECT_EQ(pcm.error().code, c.code) << c.name;
        EXPECT_EQ(pcm.error().detail, c.detail) << c.name;
        // The reader gets bytes and no take number, so its errors must leave the take unset.
        EXPECT_FALSE(pcm.error().take.has_value()) << c.name;
    }
}

TEST(WavIntake, BoundsLengthAndMemoryBeforeConverting) {
    // One frame over 360 s at the lowest rate accepted.
    WavFormat slow = with([](WavFormat &s) { s.sample_rate = 36001; });
    // 360 x 36001 is 12960360 frames; one more is refused, and exactly that many pass below.
    auto too_long = wav_to_pcm(make_silent_wav(slow, 360ull * 36001 + 1));
    ASSERT_FALSE(too_long.ok());
    EXPECT_EQ(too_long.error().code, "too-long");
    EXPECT_EQ(too_long.error().detail, "longer than 360 s");
    EXPECT_TRUE(wav_to_pcm(make_silent_wav(slow, 360ull * 36001)).ok());

    // 24-bit at 96 kHz: 320 s would need about 525 MB to decode (file 184320044 bytes,
    // 2 x 3 x frames = 184320000, 8 x frames = 245760000, 320 x 7812.5 x 24 = 60000000, plus
    // 50331648 fixed).
    WavFormat fine = with([](WavFormat &s) { s.sample_rate = 96000, s.bits = 24; });
    // 320 s is under the length limit, so memory is what refuses this file. The message counts in
    // units of 1048576 bytes: 184320044 + 245760000 + 60000000 + 50331648 = 540411692, which gives
    // 515.
    auto too_large = wav_to_pcm(make_silent_wav(fine, 320ull * 96000));
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.error().code, "too-large");
    EXPECT_EQ(too_large.error().detail, "decoding would need about 515 MB; record at 48 kHz or split the recording");

    // These zeros aren't a RIFF file either, so the expected answer requires the size check to run
    // before the header is read.
    std::vector<std::uint8_t> huge(kMaxRecordingFileBytes);
    auto too_big = wav_to_pcm(huge);
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(too_big.error().code, "too-long");
    EXPECT_EQ(too_big.error().detail, "the file is larger than any backup can be");
}

TEST(WavIntake, ConvertsEveryAcceptedFormat) {
    // Three frames of multiples of 1/8, which the integer depths and floats used here hold without
    // rounding. The -1.0 at index 2 is the left sample of the second frame.
    const std::vector<double> samples = {0.5, -0.25, -1.0, 0.75, 0.125, -0.5};
    struct Case {
        const char *name;
        WavFormat format;
        double tolerance;
    };
    // The tolerance is one step of the format: 2^-15, 2^-23 or 2^-31 for the integer depths, and
    // zero for floats, whose values must come through unchanged.
    const std::vector<Case> cases = {
        {"16-bit 48 kHz", {}, 1.0 / 32768},
        {"24-bit 44.1 kHz", with([](WavFormat &s) { s.bits = 24, s.sample_rate = 44100; }), 1.0 / 8388608},
        {"32-bit 96 kHz", with([](WavFormat &s) { s.bits = 32, s.sample_rate = 96000; }), 1.0 / 2147483648.0},
        {"float 36.001 kHz", with([](WavFormat &s) { s.tag = 3, s.bits = 32, s.sample_rate = 36001; }), 0},
        {"extensible float", with([](WavFormat &s) { s.tag = 3, s.bits = 32, s.extensible = true; }), 0},
        {"extensible 24-bit", with([](WavFormat &s) { s.bits = 24, s.extensible = true; }), 1.0 / 8388608},
        {"odd chunk before the format", with([](WavFormat &s) { s.chunk_before_format = true; }), 1.0 / 32768},
    };
    for (const auto &c : cases) {
        auto pcm = wav_to_pcm(make_wav(c.format, encode_samples(c.format, samples)));
        ASSERT_TRUE(pcm.ok()) << c.name << ": " << pcm.error().detail;
        EXPECT_EQ(pcm->sample_rate, c.format.sample_rate) << c.name;
        ASSERT_EQ(pcm->frames, 3u) << c.name;
        ASSERT_EQ(pcm->interleaved.size(), 6u) << c.name;
        for (std::size_t i = 0; i < samples.size(); i++)
            EXPECT_NEAR(pcm->interleaved[i], samples[i], c.tolerance) << c.name << " sample " << i;
        EXPECT_EQ(pcm->interleaved[2], -1.0f) << c.name; // full scale negative is exact
    }
}

TEST(WavIntake, DataSizeDecidesTheFramesRead) {
    WavFormat format;
    const auto data = encode_samples(format, stereo_tones(10));
    struct Case {
        const char *name;
        std::optional<std::uint32_t> declared;
        std::size_t extra_bytes; // after the data chunk
        std::uint64_t frames;
    };
    // Ten frames of 16-bit stereo are 40 bytes. With 4 trailing bytes an open-ended size covers
    // 44, so 11 frames; a declared 38 covers 9 whole frames and leaves 2 bytes over; a declared
    // 1000 is held to the 40 present.
    const std::vector<Case> cases = {
        {"declared exactly", std::nullopt, 0, 10},
        {"declared 0 runs to the end", 0u, 0, 10},
        {"declared 0xFFFFFFFF runs to the end", 0xFFFFFFFFu, 0, 10},
        {"open-ended takes trailing bytes as data", 0u, 4, 11},
        {"declared beyond the end is cut", 1000u, 0, 10},
        {"a partial frame is dropped", 38u, 0, 9},
    };
    for (const auto &c : cases) {
        format.declared_data_size = c.declared;
        auto file = make_wav(format, data);
        file.insert(file.end(), c.extra_bytes, 0);
        auto pcm = wav_to_pcm(file);
        ASSERT_TRUE(pcm.ok()) << c.name << ": " << pcm.error().detail;
        EXPECT_EQ(pcm->frames, c.frames) << c.name;
        EXPECT_EQ(pcm->interleaved.size(), 2 * c.frames) << c.name;
    }
}

TEST(StereoCheck, RefusesRecordingsWithoutTwoSignals) {
    // Fills the samples directly instead of going through a WAV file: a tone of 0.000005 would
    // round to zero at 16 bits, and the case below the floor would then test plain silence.
    auto pcm_of = [](const std::vector<double> &samples) {
        StereoPcm pcm;
        pcm.sample_rate = 48000;
        pcm.frames = samples.size() / 2;
        pcm.interleaved.assign(samples.begin(), samples.end());
        return pcm;
    };
    std::vector<double> nearly_same = stereo_tones(4800, 0.5, 0.5, true);
    // Scales the right channel alone, so the channels differ in their values although they carry
    // one signal; comparing samples for equality would miss it.
    for (std::size_t i = 1; i < nearly_same.size(); i += 2) nearly_same[i] *= 0.995;
    struct Case {
        const char *name;
        std::vector<double> samples;
        const char *code; // null: accepted
        const char *detail;
    };
    // Two rows bracket the limit for a silent channel: 0.006 beside 0.5 (1.2 %) is accepted, 0.004
    // beside 0.5 (0.8 %) is refused. An empty recording counts as silent in both channels.
    const std::vector<Case> cases = {
        {"two tones", stereo_tones(4800), nullptr, nullptr},
        {"one louder than the other", stereo_tones(4800, 0.5, 0.006), nullptr, nullptr},
        {"no frames", {}, "no-signal", "both channels are silent"},
        {"both silent", std::vector<double>(9600, 0.0), "no-signal", "both channels are silent"},
        {"both below the floor", stereo_tones(4800, 0.000005, 0.000005), "no-signal", "both channels are silent"},
        {"right silent", stereo_tones(4800, 0.5, 0.0), "one-channel-silent", "one channel is silent"},
        {"left nearly silent", stereo_tones(4800, 0.004, 0.5), "one-channel-silent", "one channel is silent"},
        {"identical channels", stereo_tones(4800, 0.5, 0.5, true), "same-channels",
         "both channels carry the same signal"},
        {"one channel a scaled copy", nearly_same, "same-channels", "both channels carry the same signal"},
    };
    for (const auto &c : cases) {
        auto checked = check_stereo(pcm_of(c.samples));
        if (c.code == nullptr) {
            EXPECT_TRUE(checked.ok()) << c.name << ": " << checked.error().detail;
            continue;
        }
        ASSERT_FALSE(checked.ok()) << c.name;
        EXPECT_EQ(checked.error().code, c.code) << c.name;
        EXPECT_EQ(checked.error().detail, c.detail) << c.name;
    }
}

TEST(MonoExport, WritesA16BitHeaderAndLittleEndianSamples) {
    const std::vector<std::int16_t> samples = {1, -2, 0x1234};
    const auto wav = write_mono_i16(samples, 23438);
    // The RIFF size is 42: the 44-byte header without its first 8 bytes, plus 6 bytes of samples.
    // 23438 is 0x5B8E, and 46876, at two bytes per sample, is 0xB71C; -2 is stored as FE FF.
    const std::vector<std::uint8_t> expected = {
        'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
        1, 0, 1, 0, 0x8E, 0x5B, 0, 0,   // 23438 Hz
        0x1C, 0xB7, 0, 0,               // 46876 bytes per second
        2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0,
        1, 0, 0xFE, 0xFF, 0x34, 0x12};
    EXPECT_EQ(wav, expected);
}

// Files written by sox, an independent WAV writer: 24-bit comes out in the extensible format
// with a "fact" chunk before the data. sox's own conversion to raw floats is the reference.
TEST(WavIntake, ReadsWhatSoxWritesAsSoxReadsIt) {
    if (std::system("sox --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char *name;
        const char *format; // sox output options
        std::uint32_t rate;
    };
    const std::vector<Case> cases = {
        {"pcm16", "-b 16", 48000},
        {"pcm24", "-b 24", 44100},
        {"pcm32", "-b 32", 96000},
        {"float", "-e floating-point -b 32", 48000},
    };
    for (const auto &c : cases) {
        const std::string wav = dir + "/voltane-sox-" + c.name + ".wav";
        const std::string raw = dir + "/voltane-sox-" + c.name + ".f32";
        // -D turns off dithering, the random noise sox can add when it reduces the sample depth.
        // The two sines go to one channel each, and 0.01 s makes rate / 100 frames, for example
        // 441 at 44100 Hz.
        const std::string make = "sox -D -n -r " + std::to_string(c.rate) + " -c 2 " + c.format + " " + wav +
                                 " synth 0.01 sine 7812 sine 7000 gain -3 2> /dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << c.name;
        ASSERT_EQ(std::system(("sox -D " + wav + " -t f32 -e floating-point " + raw + " 2> /dev/null").c_str()), 0);
        std::ifstream wav_in(wav, std::ios::binary), raw_in(raw, std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(wav_in), {}};
        const std::vector<char> reference_bytes{std::istreambuf_iterator<char>(raw_in), {}};
        // memcpy reads the floats in the machine's own byte order, which sox uses for raw output
        // by default, and doesn't need the char buffer to be aligned.
        std::vector<float> reference(reference_bytes.size() / 4);
        std::memcpy(reference.data(), reference_bytes.data(), reference.size() * 4);

        auto pcm = wav_to_pcm(file);
        ASSERT_TRUE(pcm.ok()) << c.name << ": " << pcm.error().detail;
        EXPECT_EQ(pcm->sample_rate, c.rate) << c.name;
        EXPECT_EQ(pcm->frames, c.rate / 100) << c.name;
        ASSERT_EQ(pcm->interleaved.size(), reference.size()) << c.name;
        // 1e-7 is a little less than one 24-bit step (about 1.19e-7), so a sample off by one step
        // fails at that depth.
        for (std::size_t i = 0; i < reference.size(); i++)
            ASSERT_NEAR(pcm->interleaved[i], reference[i], 1e-7) << c.name << " sample " << i;
        std::remove(wav.c_str());
        std::remove(raw.c_str());
    }
}
