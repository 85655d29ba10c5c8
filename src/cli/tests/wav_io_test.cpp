/*
 * Tests parsing, down-mixing and encoding of WAV data. The reading tests build files byte by byte
 * with make_wav, independently of the encoder, so an error shared by reader and writer cannot
 * hide. The writing tests check the encoded samples directly, then let soxi, where installed,
 * judge the header.
 */
#include "cli/wav_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace voltane::cli;

namespace {

// Appends the low `bytes` bytes of value in little-endian order: put(out, 0x0102, 2) adds 02 then
// 01.
void put(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A WAV with the given format whose data chunk holds `data`; `declared` overrides its size.
std::vector<std::uint8_t> make_wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                                   std::uint16_t bits, const std::vector<std::uint8_t> &data,
                                   std::optional<std::uint32_t> declared = std::nullopt) {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    put(out, 36 + static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T'});
    put(out, 3, 4); // an odd-sized chunk the reader must skip with its pad byte
    out.insert(out.end(), {'a', 'b', 'c', 0});
    out.insert(out.end(), {'f', 'm', 't', ' '});
    put(out, 16, 4);
    put(out, format, 2);
    put(out, channels, 2);
    put(out, rate, 4);
    put(out, rate * channels * bits / 8, 4);
    put(out, channels * bits / 8, 2);
    put(out, bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // Only the size field changes here; the real data still follows, which lets a test declare 0
    // for a chunk that has content.
    put(out, declared.value_or(static_cast<std::uint32_t>(data.size())), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace

TEST(WavRead, SampleFormats) {
    struct Case {
        std::uint16_t format, bits;
        std::vector<std::uint8_t> data;
        std::vector<float> expected;
    };
    // Covers full-scale negative, zero and midpoints. For example, 24-bit 00 00 40 is 0x400000,
    // and 4194304 / 8388608 = 0.5, while 8-bit samples are unsigned around 128, so 0xC0 gives 64 /
    // 128 = 0.5. All expected values are exact in a float, so plain equality works.
    const Case cases[] = {
        {1, 16, {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00}, {-1.0f, 32767 / 32768.0f, 0.0f}},
        {1, 24, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {1, 32, {0x00, 0x00, 0x00, 0xC0}, {-0.5f}},
        {1, 8, {0x00, 0x80, 0xC0}, {-1.0f, 0.0f, 0.5f}},
        {3, 32, {0x00, 0x00, 0x80, 0x3E}, {0.25f}},
    };
    for (const auto &c : cases) {
        auto wav = parse_wav(make_wav(c.format, 1, 44100, c.bits, c.data));
        ASSERT_TRUE(wav.ok()) << wav.error();
        EXPECT_EQ(wav->sample_rate, 44100u);
        EXPECT_EQ(wav->interleaved, c.expected) << "format " << c.format << " bits " << c.bits;
    }
}

TEST(WavRead, StereoAveragesAndOpenEndedDataChunk) {
    // 16-bit stereo, two frames; the declared data size is 0, as an interrupted recorder leaves it.
    auto wav = parse_wav(make_wav(1, 2, 48000, 16, {0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x00, 0xC0}, 0));
    ASSERT_TRUE(wav.ok()) << wav.error();
    EXPECT_EQ(wav->frames(), 2u);
    // Frame one is 0x4000 and 0, or 0.5 and 0, averaging 0.25; frame two is 0xC000 twice, or -0.5
    // in both channels.
    EXPECT_EQ(mix_to_mono(*wav), (std::vector<float>{0.25f, -0.5f}));
}

// In turn: a header shorter than 12 bytes, a 12-bit depth, zero channels, and a format code that
// is neither PCM nor float.
TEST(WavRead, RefusesWhatItCannotRead) {
    EXPECT_FALSE(parse_wav(std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}).ok());
    EXPECT_FALSE(parse_wav(make_wav(1, 1, 44100, 12, {0, 0})).ok());
    EXPECT_FALSE(parse_wav(make_wav(1, 0, 44100, 16, {0, 0})).ok());
    EXPECT_FALSE(parse_wav(make_wav(2, 1, 44100, 16, {0, 0})).ok());
}

TEST(WavWrite, ClampsScalesAndTruncates) {
    const std::vector<float> samples = {-2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 3.0f, 0.99999f};
    auto bytes = encode_wav_mono16(samples, 44100);
    ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
    auto back = parse_wav(bytes);
    ASSERT_TRUE(back.ok());
    // 0.5 × 32767 = 16383.5 becomes 16383, and 0.99999 × 32767 ≈ 32766.67 becomes 32766; rounding
    // to nearest would fail both.
    const std::int16_t expected[] = {-32768, -32768, -16384, 0, 16383, 32767, 32767, 32766};
    for (std::size_t i = 0; i < samples.size(); i++) {
        auto value = static_cast<std::int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
        EXPECT_EQ(value, expected[i]) << i;
    }
}

TEST(WavWrite, SoxReadsTheHeader) {
    if (std::system("command -v soxi >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    auto path = std::filesystem::temp_directory_path() / "voltane-wav-io-test.wav";
    std::vector<float> samples(4410, 0.25f);
    ASSERT_TRUE(write_file(path.string(), encode_wav_mono16(samples, 22050)).ok());
    std::string output;
    // The flag order fixes the order of the expected lines: rate, sample count, channels, bits.
    // Because stderr is merged in, a warning from soxi also fails the comparison.
    for (const char *flag : {"-r", "-s", "-c", "-b"}) {
        std::string command = std::string("soxi ") + flag + " " + path.string() + " 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256] = {};
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(output, "22050\n4410\n1\n16\n");
}
