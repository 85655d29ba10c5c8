// The commands that read a raw backup body: inspection, object bytes, sound export; and the
// staged uploads that may stand in for the body.
#include "support/command_harness.h"
#include "support/po33_body.h"

#include <gtest/gtest.h>

using namespace voltane::commands;
using po33cmdtest::CommandHarness;
using po33cmdtest::error_of;
using po33test::BodyBuilder;
using ojson = nlohmann::ordered_json;

namespace {

// Lays the value out low byte first, as a sound object stores its bounds: 4 becomes 4, 0, 0, 0.
// Each cast keeps just the low eight bits of the shifted value.
std::vector<std::uint8_t> le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// A sound object: start, end, byte 8, then the codes.
std::vector<std::uint8_t> sound_object(std::uint32_t start, std::uint32_t end, std::uint8_t byte8,
                                       const std::vector<std::uint8_t> &codes) {
    // The first nine bytes are the header: four for start, four for end, one for byte 8. The codes
    // follow with no length of their own, so an object's code count is its size less nine.
    std::vector<std::uint8_t> object = le32(start);
    auto end_bytes = le32(end);
    object.insert(object.end(), end_bytes.begin(), end_bytes.end());
    object.push_back(byte8);
    object.insert(object.end(), codes.begin(), codes.end());
    return object;
}

// Pattern 2 (two data packets, selected again), pattern 7 (empty); sound 3 with a header whose
// bounds fit, split over two packets; sound 4 of 9 bytes; sound 5 whose end is past its codes;
// sound 6 empty; sound 8 of five bytes.
std::vector<std::uint8_t> sample_body() {
    // 14 bytes in all: nine of header and five codes. The cut after six bytes falls inside the end
    // field, so a reader that took the header from the first packet alone would fail here.
    auto sound3 = sound_object(1, 4, 0x5A, {0x00, 0x7F, 0x01, 0xFF, 0x80});
    // With the start and finish packets this makes 17 packets, the count the tests below expect.
    // Adding or removing a call here changes that count and the byte totals in the expected JSON.
    return BodyBuilder()
        .start()
        .pattern_header(2)
        .pattern_data({1, 2, 3})
        .pattern_header(7)
        .pattern_header(2)
        .pattern_data({4})
        .sound_header(3)
        .sound_data(std::vector<std::uint8_t>(sound3.begin(), sound3.begin() + 6))
        .sound_data(std::vector<std::uint8_t>(sound3.begin() + 6, sound3.end()))
        .sound_header(4)
        .sound_data(sound_object(0, 0, 0, {}))
        .sound_header(5)
        .sound_data(sound_object(0, 3, 0, {1, 2}))
        .sound_header(6)
        .sound_header(8)
        .sound_data({1, 2, 3, 4, 5})
        .finish()
        .build()
        .raw;
}

// An error and an answer with no bytes both come back as an empty vector. A test that expects an
// empty object must check the held type first.
std::vector<std::uint8_t> bytes_of(const Response &response) {
    const auto *bytes = std::get_if<BytesAnswer>(&response);
    return bytes ? bytes->bytes : std::vector<std::uint8_t>{};
}

} // namespace

// Checks the whole summary at once: the counts, the objects of each kind by rising slot, and the
// header guess for sounds that have one.
TEST(Po33Inspect, SummarisesPatternsAndSoundsInSlotOrder) {
    CommandHarness harness;
    auto body = sample_body();
    // The size is read before the body is moved into the request; afterwards it could no longer be
    // relied on.
    const std::size_t body_bytes = body.size();
    Response response = harness.raw("po33_inspect", std::move(body));
    const auto *answer = std::get_if<JsonAnswer>(&response);
    ASSERT_NE(answer, nullptr) << error_of(response).dump();
    // Sizes are totals over an object's data packets: pattern 2 has 3 + 1 = 4 bytes in two chunks,
    // sound 5 has 9 + 2 = 11. Sound 3's end of 4 fits its five codes, while sound 5's end of 3 is
    // past its two, so boundsValid differs. Sound 4 is a bare nine-byte header with no codes and
    // gets a null provisionalHeader, just like the empty and the five-byte sounds.
    const ojson expected = {
        {"packetCount", 17},
        {"bodyBytes", body_bytes},
        {"objectsOk", true},
        {"patterns",
         {{{"index", 2}, {"bytes", 4}, {"chunkCount", 2}, {"selectedAgain", true}},
          {{"index", 7}, {"bytes", 0}, {"chunkCount", 0}, {"selectedAgain", false}}}},
        {"sounds",
         {{{"index", 3}, {"bytes", 14}, {"chunkCount", 2}, {"selectedAgain", false},
           {"provisionalHeader", {{"start", 1}, {"end", 4}, {"byte8", 0x5A}, {"boundsValid", true}}}},
          {{"index", 4}, {"bytes", 9}, {"chunkCount", 1}, {"selectedAgain", false}, {"provisionalHeader", nullptr}},
          {{"index", 5}, {"bytes", 11}, {"chunkCount", 1}, {"selectedAgain", false},
           {"provisionalHeader", {{"start", 0}, {"end", 3}, {"byte8", 0}, {"boundsValid", false}}}},
          {{"index", 6}, {"bytes", 0}, {"chunkCount", 0}, {"selectedAgain", false}, {"provisionalHeader", nullptr}},
          {{"index", 8}, {"bytes", 5}, {"chunkCount", 1}, {"selectedAgain", false}, {"provisionalHeader", nullptr}}}},
    };
    EXPECT_EQ(answer->value.dump(), expected.dump()); // key order included
}

// Sound data with no sound header before it has no slot to go to. Inspection still answers with
// the packet count and reports the broken rule through objectsOk and two empty lists, where
// po33_object_bytes refuses the same body with an error.
TEST(Po33Inspect, ShowsNoObjectsWhenTheyBreakTheRules) {
    CommandHarness harness;
    auto body = BodyBuilder().start().sound_data({1}).finish().build().raw;
    Response response = harness.raw("po33_inspect", body);
    const auto *answer = std::get_if<JsonAnswer>(&response);
    ASSERT_NE(answer, nullptr) << error_of(response).dump();
    EXPECT_EQ(answer->value["packetCount"], 3);
    EXPECT_EQ(answer->value["objectsOk"], false);
    EXPECT_TRUE(answer->value["patterns"].empty());
    EXPECT_TRUE(answer->value["sounds"].empty());
}

// Follows sound 3 from its two packets to a finished WAV file, byte by byte.
TEST(Po33ExportSound, WritesTheExpandedCodesAsA23438HzWav) {
    CommandHarness harness;
    auto wav = bytes_of(harness.raw("po33_export_sound", sample_body(), {{"po33-selector", "3"}}));
    // Start 1 and end 4 select codes 1, 2 and 3, the end being exclusive, and each code becomes
    // one 16-bit sample: six bytes after the 44-byte header. This has to be an assertion, because
    // an error would give an empty vector and the slices below would run past it.
    ASSERT_EQ(wav.size(), 44u + 6u);
    const std::vector<std::uint8_t> header(wav.begin(), wav.begin() + 44);
    // The fields are little-endian. The RIFF size is 36 + 6 = 42, 0x5B8E is 23438 samples a
    // second, and 0xB71C is 46876 bytes a second, two for each mono sample.
    const std::vector<std::uint8_t> expected_header = {
        'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
        0x8E, 0x5B, 0, 0, 0x1C, 0xB7, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0};
    // The header is compared apart from the samples, so a failure shows which half is wrong.
    EXPECT_EQ(header, expected_header);
    // Codes 0x7F, 0x01, 0xFF: 32124, 8, -8.
    EXPECT_EQ(std::vector<std::uint8_t>(wav.begin() + 44, wav.end()),
              (std::vector<std::uint8_t>{0x7C, 0x7D, 8, 0, 0xF8, 0xFF}));
}

// Each refusal has a code for its class and a detail that tells apart cases sharing that code.
TEST(Po33ExportSound, ExplainsEverySoundItCannotExport) {
    struct Case {
        std::map<std::string, std::string> headers;
        const char *code;
        const char *detail;
    };
    // Slot 2 holds a pattern, so asking for sound 2 must not find it. Slot 6 was selected but
    // never given data, which has a detail of its own. Sounds 8 and 4, of five and nine bytes, are
    // both too short: a header without codes is not enough. The last two fail on the selector
    // itself, absent in one and one past the largest byte in the other.
    const std::vector<Case> cases = {
        {{{"po33-selector", "9"}}, "not-populated", "that object is not in this backup"},
        {{{"po33-selector", "2"}}, "not-populated", "that object is not in this backup"}, // a pattern slot
        {{{"po33-selector", "6"}}, "not-populated", "that sound object is empty"},
        {{{"po33-selector", "8"}}, "sound-header", "the sound object is too short"},
        {{{"po33-selector", "4"}}, "sound-header", "the sound object is too short"},
        {{{"po33-selector", "5"}}, "sound-header", "the provisional start and end don't fit"},
        {{}, "internal", "missing or bad po33-selector header"},
        {{{"po33-selector", "256"}}, "internal", "missing or bad po33-selector header"},
    };
    CommandHarness harness;
    for (const auto &c : cases) {
        // The body is built anew for each case, so the headers are the one thing that varies.
        Response response = harness.raw("po33_export_sound", sample_body(), c.headers);
        EXPECT_EQ(error_of(response), (ojson{{"code", c.code}, {"detail", c.detail}})) << c.detail;
    }
}

// Kind 0 names patterns and kind 1 sounds. The bytes come out as stored, with no check of a
// sound's header.
TEST(Po33ObjectBytes, HandsOutEitherKindByHeader) {
    CommandHarness harness;
    // Both headers are passed as text, which lets the cases below use values outside the known
    // kinds.
    auto of = [&](const char *kind, const char *slot) {
        return harness.raw("po33_object_bytes", sample_body(), {{"po33-kind", kind}, {"po33-selector", slot}});
    };
    // Pattern 2's data arrives in two packets with pattern 7 selected in between; the pieces are
    // joined in packet order.
    EXPECT_EQ(bytes_of(of("0", "2")), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // Export refuses this five-byte sound as too short, but its raw bytes can still be read.
    EXPECT_EQ(bytes_of(of("1", "8")), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    // A slot that was selected but got no data counts as present: the answer is zero bytes, not an
    // error. The type is asserted first because bytes_of would hide an error here.
    Response empty = of("0", "7");
    ASSERT_TRUE(std::holds_alternative<BytesAnswer>(empty));
    EXPECT_TRUE(bytes_of(empty).empty());
    // The slot number alone does not identify an object: 2 is filled among the patterns and absent
    // among the sounds.
    EXPECT_EQ(error_of(of("1", "2")), (ojson{{"code", "not-populated"}, {"detail", "that object is not in this backup"}}));
    // A kind that reads as a number but names neither sort of object gets another detail than a
    // kind header that is absent.
    EXPECT_EQ(error_of(of("2", "2")), (ojson{{"code", "internal"}, {"detail", "bad po33-kind"}}));
    EXPECT_EQ(error_of(harness.raw("po33_object_bytes", sample_body(), {{"po33-selector", "1"}})),
              (ojson{{"code", "internal"}, {"detail", "missing or bad po33-kind header"}}));
    // With data ahead of any sound header there is no valid set of objects to look in, so the body
    // is refused whatever slot is asked for.
    auto broken = BodyBuilder().start().sound_data({1}).finish().build().raw;
    EXPECT_EQ(error_of(harness.raw("po33_object_bytes", broken, {{"po33-kind", "1"}, {"po33-selector", "0"}})),
              (ojson{{"code", "body-invalid"}, {"detail", "packets break an object-level rule"}}));
}

// The size limit belongs to all three commands that take a backup body, so each is tried on both
// sides of it.
TEST(Po33BackupBodies, RefuseAnythingLargerThanABackupBeforeParsing) {
    CommandHarness harness;
    // The headers name a sound that exists in the sample, so a refusal below has to come from the
    // body.
    const std::map<std::string, std::string> headers = {{"po33-kind", "1"}, {"po33-selector", "3"}};
    for (const char *command : {"po33_inspect", "po33_export_sound", "po33_object_bytes"}) {
        // A valid body padded to the limit is parsed (and refused for the padding)...
        auto padded = sample_body();
        // 16777216 bytes, or 16 MiB, is the largest size accepted. The zeros land after the finish
        // packet and make the content invalid, which gives the parser's error instead of the size
        // error.
        padded.resize(16777216, 0);
        EXPECT_EQ(error_of(harness.raw(command, padded, headers)),
                  (ojson{{"code", "body-invalid"}, {"detail", "packets break an object-level rule"}}))
            << command;
        // ...one byte more is not even looked at.
        padded.push_back(0);
        // The content is as invalid as before, so the changed detail shows that the size check
        // comes first.
        EXPECT_EQ(error_of(harness.raw(command, std::move(padded), headers)),
                  (ojson{{"code", "body-invalid"}, {"detail", "larger than any backup body"}}))
            << command;
    }
    // A small body passes the size check and fails in the packet parser, with a detail about
    // truncation.
    EXPECT_EQ(error_of(harness.raw("po33_inspect", {1, 2, 3})),
              (ojson{{"code", "body-invalid"}, {"detail", "input truncated before a complete packet or finish packet"}}));
    // JSON arguments are no substitute for a body, even with a field called body.
    EXPECT_EQ(error_of(harness.json("po33_inspect", {{"body", 1}})),
              (ojson{{"code", "internal"}, {"detail", "expected a raw body or an upload"}}));
}

// A library of another interface version is never called: every command that would call it
// refuses before it even reads its input; staging an upload needs no library and still works.
TEST(Po33Commands, RefuseALibraryOfAnotherVersion) {
    // Passing false gives a harness whose library reports an interface version the commands do not
    // accept.
    CommandHarness harness(false);
    const ojson mismatch = {{"code", "internal"}, {"detail", "libpo ABI mismatch"}};
    for (const char *command :
         {"po33_inspect", "po33_object_bytes", "po33_export_sound", "po33_decode_wav", "po33_decode_take"}) {
        EXPECT_EQ(error_of(harness.raw(command, sample_body(), {{"po33-kind", "1"}, {"po33-selector", "3"}})),
                  mismatch)
            << command;
        // With a matching library, JSON arguments sent to po33_inspect fail for want of a raw
        // body. Getting the mismatch instead shows that the version is checked before the input.
        EXPECT_EQ(error_of(harness.json(command, {{"body", 1}})), mismatch) << command;
    }
    const Response begun = harness.json("po33_upload_begin", {{"total", 4}});
    EXPECT_TRUE(std::holds_alternative<JsonAnswer>(begun)) << error_of(begun).dump();
}

// Takes one upload through its whole life, then ends others early by a wrong offset and by a
// discard.
TEST(Po33Uploads, StandInForTheBodyAndDropOnAnyBadChunk) {
    CommandHarness harness;
    const auto body = sample_body();
    // Gives 0 when the upload is refused, so the caller must check for it before using the id.
    auto begin = [&](std::uint64_t total) {
        Response response = harness.json("po33_upload_begin", {{"total", total}});
        const auto *answer = std::get_if<JsonAnswer>(&response);
        return answer ? answer->value.get<std::uint32_t>() : 0u;
    };
    // Sends bytes from..to of the body as base64, with the offset counted in decoded bytes. Each
    // chunk is encoded on its own and may end in padding, even in the middle of the upload.
    auto chunk = [&](std::uint32_t id, std::size_t from, std::size_t to) {
        static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (std::size_t i = from; i < to; i += 3) {
            const std::size_t n = std::min<std::size_t>(3, to - i);
            std::uint32_t group = 0;
            // Three bytes make a 24-bit group, with zeros for those past the end of the chunk.
            for (std::size_t j = 0; j < 3; j++) group = group << 8 | (j < n ? body[i + j] : 0);
            // n bytes need n + 1 characters and the rest are padding. Bytes 9 and 10 give the
            // group 0x090A00, hence "CQo=".
            for (std::size_t j = 0; j < 4; j++) text += j <= n ? alphabet[group >> (18 - 6 * j) & 63] : '=';
        }
        return harness.json("po33_upload_chunk", {{"id", id}, {"offset", from}, {"data", text}});
    };

    const std::uint32_t id = begin(body.size());
    ASSERT_NE(id, 0u);
    const std::size_t half = body.size() / 2;
    Response first = chunk(id, 0, half);
    ASSERT_TRUE(std::holds_alternative<JsonAnswer>(first)) << error_of(first).dump();
    // A chunk that is accepted answers with a JSON null; there is no progress or count to read
    // from it.
    EXPECT_TRUE(std::get<JsonAnswer>(first).value.is_null());
    ASSERT_FALSE(is_error(chunk(id, half, body.size())));
    // The raw body is empty, so the 17 packets found can only come from the staged bytes.
    Response inspected = harness.raw("po33_inspect", {}, {{"po33-upload", std::to_string(id)}});
    ASSERT_TRUE(std::holds_alternative<JsonAnswer>(inspected)) << error_of(inspected).dump();
    EXPECT_EQ(std::get<JsonAnswer>(inspected).value["packetCount"], 17);
    // Reading an upload uses it up: the same id works for one command and is then unknown.
    EXPECT_EQ(error_of(harness.raw("po33_inspect", {}, {{"po33-upload", std::to_string(id)}})),
              (ojson{{"code", "upload"}, {"detail", "no such upload"}}));

    // A chunk at the wrong offset drops the upload; the next chunk finds nothing.
    const std::uint32_t dropped = begin(body.size());
    ASSERT_FALSE(is_error(chunk(dropped, 0, half)));
    // Skips three bytes, so the offset no longer equals the number of bytes received so far.
    EXPECT_EQ(error_of(chunk(dropped, half + 3, body.size())),
              (ojson{{"code", "upload"}, {"detail", "a chunk out of order"}}));
    // This is the offset that would have been right before the bad chunk, so the refusal proves
    // the upload is gone.
    EXPECT_EQ(error_of(chunk(dropped, half, body.size())), (ojson{{"code", "upload"}, {"detail", "no such upload"}}));

    const std::uint32_t discarded = begin(body.size());
    // Discarding is repeatable: the second call finds nothing to drop and still succeeds.
    EXPECT_FALSE(is_error(harness.json("po33_upload_discard", {{"id", discarded}})));
    EXPECT_FALSE(is_error(harness.json("po33_upload_discard", {{"id", discarded}})));
    EXPECT_EQ(error_of(chunk(discarded, 0, half)), (ojson{{"code", "upload"}, {"detail", "no such upload"}}));
    // An id that does not parse has its own detail, apart from one that parses but is unknown.
    EXPECT_EQ(error_of(harness.raw("po33_inspect", {}, {{"po33-upload", "-1"}})),
              (ojson{{"code", "upload"}, {"detail", "a bad upload id"}}));
}

// Covers arguments that are absent, of the wrong type or out of range; the details name the field
// at fault.
TEST(Po33Uploads, RefuseBadArguments) {
    CommandHarness harness;
    struct Case {
        const char *command;
        nlohmann::json args;
        const char *code;
        const char *detail;
    };
    // No upload is open in this harness. Id 1 without data reports the missing field and with data
    // reports the unknown upload, so arguments are checked before the lookup. The id "1" given as
    // a string is refused, not converted.
    const std::vector<Case> cases = {
        {"po33_upload_begin", nlohmann::json::object(), "internal", "missing field `total`"},
        {"po33_upload_begin", {{"total", -1}}, "internal", "invalid value: integer `-1`, expected u64 for `total`"},
        {"po33_upload_begin", {{"total", 0}}, "upload", "an empty upload"},
        {"po33_upload_begin", {{"total", 276545537}}, "too-long", "the file is larger than any backup can be"},
        {"po33_upload_chunk", {{"id", 1}, {"offset", 0}}, "internal", "missing field `data`"},
        {"po33_upload_chunk", {{"id", 1}, {"offset", 0}, {"data", "AAAA"}}, "upload", "no such upload"},
        {"po33_upload_discard", {{"id", "1"}}, "internal", "invalid type: string \"1\", expected u32 for `id`"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(error_of(harness.json(c.command, c.args)), (ojson{{"code", c.code}, {"detail", c.detail}}))
            << c.command << " " << c.args.dump();
    }
}
