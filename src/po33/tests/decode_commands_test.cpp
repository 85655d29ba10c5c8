// The decode commands on recordings made by the test transmitter: the framed answer, the checks
// on the recording, and kept takes merged across requests.
#include "support/command_harness.h"
#include "support/po33_transmitter.h"
#include "support/wav_fixture.h"

#include "po/po33_backup.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace voltane::commands;
using po33cmdtest::CommandHarness;
using po33cmdtest::error_of;
using po33cmdtest::wav_of_recording;
using po33cmdtest::WavFormat;
using po33test::TransmitOptions;
using ojson = nlohmann::ordered_json;

namespace {

// The raw body expected for a coded one, decoded by the library without audio. The bytes are
// copied out before the backup they come from is freed.
std::vector<std::uint8_t> raw_of(const std::vector<std::uint8_t> &coded) {
    po33_backup *backup = nullptr;
    EXPECT_EQ(po33_backup_from_coded(coded.data(), coded.size(), nullptr, &backup, nullptr), 0);
    std::size_t length = 0;
    const std::uint8_t *raw = po33_backup_raw_body(backup, &length);
    std::vector<std::uint8_t> out(raw, raw + length);
    po33_backup_free(backup);
    return out;
}

// Spoils three coded bytes from `byte` on, so that the recording fails alone but can fill another
// take's gap.
TransmitOptions damaged_at(std::size_t byte) {
    TransmitOptions options;
    options.damage_byte = byte;
    options.damage_bytes = 3;
    return options;
}

// With no arguments this is the standard body, sent undamaged in the default WAV format. Two
// recordings can merge only when `coded` is the same.
std::vector<std::uint8_t> recording(const TransmitOptions &options = {}, WavFormat format = {},
                                    const std::vector<std::uint8_t> &coded = po33cmdtest::standard_coded_body()) {
    return wav_of_recording(po33test::transmit(coded, options), format);
}

// Null when the answer is not framed, such as an error. The pointer aims into `response`, which
// must therefore be a variable that outlives it.
const FramedAnswer *framed(const Response &response) { return std::get_if<FramedAnswer>(&response); }

} // namespace

// One undamaged recording with a changed rate, depth and channel order, checked three times over:
// the body, the header's fields, and the encoded bytes of the whole answer.
TEST(Po33DecodeWav, AnswersTheReportAndInspectionThenExactlyTheRawBody) {
    CommandHarness harness;
    TransmitOptions options;
    options.sample_rate = 44100;
    options.swap_channels = true;
    WavFormat format;
    format.bits = 24;
    const auto wav = recording(options, format);
    Response response = harness.raw("po33_decode_wav", wav);
    const FramedAnswer *answer = framed(response);
    ASSERT_NE(answer, nullptr) << error_of(response).dump();

    const auto expected_body = raw_of(po33cmdtest::standard_coded_body());
    EXPECT_EQ(answer->body, expected_body);
    const ojson &report = answer->header["report"];
    const std::vector<std::string> keys = {"sampleRate", "frames", "packetCount", "bodyBytes", "channelsSwapped",
                                           "timing", "activeStartSec", "activeEndSec", "coherence"};
    std::vector<std::string> seen;
    // ordered_json keeps insertion order, so this compares the order of the keys as well as their
    // names.
    for (const auto &item : report.items()) seen.push_back(item.key());
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(report["sampleRate"], 44100);
    // 44 bytes of WAV header, then 2 channels of 3 bytes per frame: a file of 6044 bytes would
    // hold 1000 frames.
    EXPECT_EQ(report["frames"], (wav.size() - 44) / 6);
    EXPECT_EQ(report["bodyBytes"], expected_body.size());
    EXPECT_EQ(report["channelsSwapped"], true);
    EXPECT_EQ(report["timing"], "adaptive");
    EXPECT_NEAR(report["activeStartSec"].get<double>(), 0.2, 0.01); // the transmitter's lead-in silence
    EXPECT_GT(report["activeEndSec"].get<double>(), report["activeStartSec"].get<double>());
    ASSERT_EQ(report["coherence"].size(), 2u);
    EXPECT_GT(report["coherence"][0].get<double>(), 0.5);
    EXPECT_EQ(answer->header["inspection"]["bodyBytes"], expected_body.size());
    EXPECT_EQ(answer->header["inspection"]["packetCount"], report["packetCount"]);
    EXPECT_FALSE(answer->header.contains("merge"));

    // On the wire: length, JSON, then the body and nothing after it.
    const auto bytes = encode_framed(*answer);
    std::uint32_t length = 0;
    // The length prefix is little-endian: bytes 2C 01 00 00 give 44 + 256 = 300.
    for (int i = 0; i < 4; i++) length |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    ASSERT_EQ(bytes.size(), 4 + length + expected_body.size());
    EXPECT_EQ(ojson::parse(bytes.begin() + 4, bytes.begin() + 4 + length), answer->header);
    EXPECT_TRUE(std::equal(expected_body.begin(), expected_body.end(), bytes.begin() + 4 + length));
}

// The three signal cases are derived from one good transmission, so that just the channels'
// content is at fault. Both decode commands must give the same exact error.
TEST(Po33DecodeWav, RefusesRecordingsWithoutTwoSignalsBeforeDecoding) {
    auto pcm = po33test::transmit(po33cmdtest::standard_coded_body());
    auto same = pcm;
    // Samples are interleaved, left at 2i and right at 2i + 1, so this copies left over right.
    for (std::size_t i = 0; i < same.frames; i++) same.samples[2 * i + 1] = same.samples[2 * i];
    auto silent_right = pcm;
    for (std::size_t i = 0; i < silent_right.frames; i++) silent_right.samples[2 * i + 1] = 0;
    auto silent = pcm;
    std::fill(silent.samples.begin(), silent.samples.end(), 0.0f);
    WavFormat mono;
    mono.channels = 1;
    struct Case {
        const char *name;
        std::vector<std::uint8_t> wav;
        ojson error;
    };
    // The mono data is all zero bytes, yet the expected error names the channel count and not the
    // silence.
    const std::vector<Case> cases = {
        {"identical channels", wav_of_recording(same),
         {{"code", "same-channels"}, {"detail", "both channels carry the same signal"}}},
        {"one silent channel", wav_of_recording(silent_right),
         {{"code", "one-channel-silent"}, {"detail", "one channel is silent"}}},
        {"silence", wav_of_recording(silent), {{"code", "no-signal"}, {"detail", "both channels are silent"}}},
        {"mono", po33cmdtest::make_wav(mono, std::vector<std::uint8_t>(960)),
         {{"code", "mono"}, {"detail", "the recording has one channel"}}},
        {"not a WAV", {1, 2, 3}, {{"code", "not-wav"}, {"detail", "not a RIFF/WAVE file"}}},
    };
    CommandHarness harness;
    for (const auto &c : cases) {
        // The exact comparison also shows that po33_decode_take adds no take id to these errors,
        // unlike for a damaged recording.
        for (const char *command : {"po33_decode_wav", "po33_decode_take"})
            EXPECT_EQ(error_of(harness.raw(command, c.wav)), c.error) << c.name << " " << command;
    }
}

// The WAV header declares an empty data chunk although samples follow; the decoder must take them
// all, which the full body proves.
TEST(Po33DecodeWav, ReadsADataChunkOfSizeZeroToTheEnd) {
    CommandHarness harness;
    WavFormat format;
    format.declared_data_size = 0;
    Response response = harness.raw("po33_decode_wav", recording({}, format));
    ASSERT_NE(framed(response), nullptr) << error_of(response).dump();
    EXPECT_EQ(framed(response)->body, raw_of(po33cmdtest::standard_coded_body()));
}

// Follows one damaged take through its life in the store: kept, merged, still kept after the
// merge, discarded, then refused by name. All requests share one harness, since ids and kept takes
// carry over between its requests.
TEST(Po33DecodeTake, KeepsADamagedTakeAndMergesItWhenNamed) {
    CommandHarness harness;
    const auto first_wav = recording(damaged_at(1200));
    const auto second_wav = recording(damaged_at(5000));

    // Alone, the damaged take is kept and named in the error.
    const ojson not_found = {{"code", "not-found"}, {"detail", "not found"}, {"take", 1}};
    EXPECT_EQ(error_of(harness.raw("po33_decode_take", first_wav)), not_found);

    Response response = harness.raw("po33_decode_take", second_wav, {{"po33-takes", " 1 "}});
    const FramedAnswer *answer = framed(response);
    ASSERT_NE(answer, nullptr) << error_of(response).dump();
    const auto expected_body = raw_of(po33cmdtest::standard_coded_body());
    EXPECT_EQ(answer->body, expected_body);
    const ojson &merge = answer->header["merge"];
    EXPECT_EQ(merge["takes"], ojson({1, 2}));
    EXPECT_EQ(merge["realignments"], 2);
    // Packets spoiled in one take have their only intact copy in the other.
    EXPECT_GT(merge["singleCopyPackets"].get<int>(), 0);
    // Take 2 carries more packets intact from the start; the recording switches to take 1 for
    // the rest, and the two stretches together cover everything.
    ASSERT_EQ(merge["joined"].size(), 2u);
    EXPECT_EQ(merge["joined"][0]["take"], 2);
    EXPECT_EQ(merge["joined"][0]["startFrame"], 0);
    EXPECT_EQ(merge["joined"][1]["take"], 1);
    // The last stretch runs to the end of its recording; here a frame is 2 channels of 2 bytes
    // after the 44-byte header.
    EXPECT_EQ(merge["joined"][1]["endFrame"], (first_wav.size() - 44) / 4);
    const ojson &report = answer->header["report"];
    EXPECT_EQ(report["bodyBytes"], expected_body.size());
    EXPECT_EQ(report["packetCount"], answer->header["inspection"]["packetCount"]);
    EXPECT_EQ(report["frames"], (second_wav.size() - 44) / 4);

    // Both takes stay kept until discarded.
    Response again = harness.raw("po33_decode_take", recording(damaged_at(5000)), {{"po33-takes", "2,1"}});
    ASSERT_NE(framed(again), nullptr) << error_of(again).dump();
    // The order of the header is kept, not sorted, and the new id comes last.
    EXPECT_EQ(framed(again)->header["merge"]["takes"], ojson({2, 1, 3}));
    EXPECT_FALSE(is_error(harness.json("po33_discard_takes", {{"ids", {1, 2, 99}}})));
    EXPECT_EQ(error_of(harness.raw("po33_decode_take", second_wav, {{"po33-takes", "1"}})),
              (ojson{{"code", "take-missing"}, {"detail", "take 1 is no longer kept"}}));
}

// A recording that decodes by itself is answered without looking up the named takes: take 5 does
// not exist, yet there is no error.
TEST(Po33DecodeTake, AnswersAWholeTakeAtOnceWithoutKeepingIt) {
    CommandHarness harness;
    Response response = harness.raw("po33_decode_take", recording(), {{"po33-takes", "5"}});
    ASSERT_NE(framed(response), nullptr) << error_of(response).dump();
    EXPECT_EQ(framed(response)->body, raw_of(po33cmdtest::standard_coded_body()));
    EXPECT_FALSE(framed(response)->header.contains("merge"));
    // Nothing was kept: the next damaged take is the first id.
    EXPECT_EQ(error_of(harness.raw("po33_decode_take", recording(damaged_at(1200))))["take"], 1);
}

// Every failed merge still keeps the new take, so the expected ids climb from 2 to 4 while take 1
// stays the partner.
TEST(Po33DecodeTake, NamesTheNewTakeInEveryMergeError) {
    CommandHarness harness;
    ASSERT_EQ(error_of(harness.raw("po33_decode_take", recording(damaged_at(1200))))["take"], 1);

    TransmitOptions other_rate = damaged_at(5000);
    other_rate.sample_rate = 44100;
    EXPECT_EQ(error_of(harness.raw("po33_decode_take", recording(other_rate), {{"po33-takes", "1"}})),
              (ojson{{"code", "take-format"}, {"detail", "the takes were recorded at different sample rates"}, {"take", 2}}));

    const auto other_body = po33test::random_coded_body(7000, 22);
    ojson disagree = error_of(harness.raw("po33_decode_take", recording(damaged_at(5000), {}, other_body),
                                          {{"po33-takes", "1"}}));
    EXPECT_EQ(disagree["code"], "takes-disagree");
    EXPECT_EQ(disagree["take"], 3);
    // rfind from position 0 tests for a prefix; the packet and take numbers after it are left
    // open.
    EXPECT_EQ(disagree["detail"].get<std::string>().rfind("takes carry different backups (packet ", 0), 0u)
        << disagree.dump();

    // Damaged at nearly the same place: no take carries that packet.
    ojson incomplete = error_of(harness.raw("po33_decode_take", recording(damaged_at(1201)), {{"po33-takes", "1"}}));
    // Bytes 1200 to 1202 are spoiled in take 1 and 1201 to 1203 here.
    EXPECT_EQ(incomplete["code"], "takes-incomplete");
    // Three takes were kept before this one, which is still within the limit, so take 1 had not
    // been dropped.
    EXPECT_EQ(incomplete["take"], 4);
}

// Each bad name must fail before the recording is kept: in the parsing of the header, at its limit
// of three ids or in the lookup.
TEST(Po33DecodeTake, RefusesBadTakeNames) {
    CommandHarness harness;
    const auto wav = recording(damaged_at(1200));
    struct Case {
        const char *header;
        ojson error;
    };
    const std::vector<Case> cases = {
        {"1,,2", {{"code", "internal"}, {"detail", "bad po33-takes header"}}},
        {"1,2,3,4", {{"code", "internal"}, {"detail", "too many takes named"}}},
        {"7", {{"code", "take-missing"}, {"detail", "take 7 is no longer kept"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(error_of(harness.raw("po33_decode_take", wav, {{"po33-takes", c.header}})), c.error) << c.header;
    ASSERT_EQ(error_of(harness.raw("po33_decode_take", wav))["take"], 1); // ids were not used up
    // The blank after the comma is trimmed, so both parts read as 1 and the store refuses the
    // repeat.
    EXPECT_EQ(error_of(harness.raw("po33_decode_take", wav, {{"po33-takes", "1, 1"}})),
              (ojson{{"code", "internal"}, {"detail", "take 1 named twice"}}));
    EXPECT_EQ(error_of(harness.json("po33_discard_takes", {{"ids", {-1}}})),
              (ojson{{"code", "internal"}, {"detail", "invalid value: integer `-1`, expected u32 for `ids[0]`"}}));
}
