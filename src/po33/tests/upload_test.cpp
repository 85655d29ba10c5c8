/*
 * Checks the strict base64 decoder and the upload store that is fed with chunks of such text. An
 * upload is begun with its total size, gets each chunk at the offset where the last one ended, and
 * is taken once. A refused chunk or a failed take ends it, so later calls with that id find
 * nothing. Error codes and detail texts are compared exactly, so rewording a message breaks these
 * tests.
 */
#include "po33/base64.h"
#include "po33/upload.h"
#include "po33/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace voltane::po33;

namespace {

// An independent encoder for the round trips: three bytes to four characters, "=" for the
// characters a short last group does not fill.
std::string encode(const std::vector<std::uint8_t> &bytes) {
    static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t present = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Missing bytes count as zero, which leaves the unused bits clear as the strict decoder
        // demands. The single byte "f" (0x66) makes the group 0x660000, whose first two characters
        // are 25 and 32, and so "Zg==".
        for (std::size_t j = 0; j < 3; j++) group = group << 8 | (j < present ? bytes[i + j] : 0);
        for (std::size_t j = 0; j < 4; j++) out += j <= present ? alphabet[group >> (18 - 6 * j) & 63] : '=';
    }
    return out;
}

void expect_error(const Po33Error &error, const char *code, const char *detail) {
    EXPECT_EQ(error.code, code);
    EXPECT_EQ(error.detail, detail);
}

} // namespace

TEST(Base64, DecodesOnlyStrictPaddedText) {
    struct Case {
        const char *text;
        std::optional<std::string> bytes;
    };
    // Leftover bits must be zero: "Zh==" ends in 33 (100001), whose low four bits belong to no
    // byte, and "Zm9=" ends in 61 (111101), whose low two don't either.
    const std::vector<Case> cases = {
        {"", std::string()},
        {"Zg==", std::string("f")},
        {"Zm8=", std::string("fo")},
        {"Zm9v", std::string("foo")},
        {"Zm9vYg==", std::string("foob")},
        {"+/+/", std::string("\xfb\xff\xbf")},
        {"Zg", std::nullopt},        // unpadded
        {"Zg=", std::nullopt},       // length not a multiple of 4
        {"Zh==", std::nullopt},      // unused bits set
        {"Zm9=", std::nullopt},      // unused bits set
        {"Z===", std::nullopt},      // too much padding
        {"Zg==Zg==", std::nullopt},  // padding in the middle
        {"Zm 9", std::nullopt},      // space
        {"Zm-_", std::nullopt},      // URL-safe alphabet
        {"Zm9v\n", std::nullopt},    // line break
    };
    for (const auto &c : cases) {
        auto decoded = base64_decode(c.text);
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
        if (c.bytes) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.text;
        }
    }
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; i++) all[i] = static_cast<std::uint8_t>(i);
    // These lengths leave 1, 2, 0 and 1 bytes in the last group, so both paddings and none are
    // tried, and 256 brings in the byte 0xFF.
    for (std::size_t length : {253, 254, 255, 256}) {
        std::vector<std::uint8_t> bytes(all.begin(), all.begin() + length);
        EXPECT_EQ(base64_decode(encode(bytes)), bytes) << length;
        EXPECT_EQ(base64_decoded_size(encode(bytes)), length);
    }
}

TEST(Uploads, AssemblesChunksInOrderAndHandsThemOverOnce) {
    Uploads uploads;
    auto id = uploads.begin(5);
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(*id, 1u);
    ASSERT_TRUE(uploads.chunk(*id, 0, encode({1, 2, 3})).ok());
    auto early = uploads.take(*id);
    ASSERT_FALSE(early.ok());
    expect_error(early.error(), "upload", "an incomplete upload");
    expect_error(uploads.take(*id).error(), "upload", "no such upload"); // taking removed it

    id = uploads.begin(5);
    ASSERT_TRUE(id.ok());
    // Ids go on after a removed upload, so an old id can't reach a new one.
    EXPECT_EQ(*id, 2u);
    ASSERT_TRUE(uploads.chunk(*id, 0, encode({1, 2, 3})).ok());
    ASSERT_TRUE(uploads.chunk(*id, 3, encode({4, 5})).ok());
    auto bytes = uploads.take(*id);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

TEST(Uploads, EveryRefusedChunkDropsTheWholeUpload) {
    struct Case {
        const char *name;
        std::uint64_t offset;
        std::string text;
        const char *code;
        const char *detail;
    };
    // Two of five bytes are in before each case, so the right offset is 2 and three bytes remain.
    // (k / 3 + 1) * 4 characters decode to more than k bytes whatever remainder k leaves. The last
    // text isn't base64 either, so its expected answer requires the length to be judged before the
    // characters.
    const std::vector<Case> cases = {
        {"wrong offset", 1, encode({9}), "upload", "a chunk out of order"},
        {"offset already passed", 0, encode({9}), "upload", "a chunk out of order"},
        {"empty chunk", 2, "", "upload", "an empty chunk"},
        {"more than declared", 2, encode({9, 9, 9, 9}), "upload", "more bytes than the upload declared"},
        {"not base64", 2, "abc", "upload", "a chunk that isn't base64"},
        {"decodes beyond the limit", 2, std::string((kMaxChunkBytes / 3 + 1) * 4, 'A'), "upload",
         "a chunk larger than the limit"},
        {"text beyond the limit", 2, std::string(kMaxChunkTextLength, '!'), "upload", "a chunk larger than the limit"},
    };
    for (const auto &c : cases) {
        Uploads uploads;
        auto id = uploads.begin(5);
        ASSERT_TRUE(id.ok());
        ASSERT_TRUE(uploads.chunk(*id, 0, encode({1, 2})).ok());
        auto refused = uploads.chunk(*id, c.offset, c.text);
        ASSERT_FALSE(refused.ok()) << c.name;
        expect_error(refused.error(), c.code, c.detail);
        // This chunk would fit if the upload still existed, so the error shows that it is gone.
        auto next = uploads.chunk(*id, 2, encode({3}));
        ASSERT_FALSE(next.ok()) << c.name;
        expect_error(next.error(), "upload", "no such upload");
    }
}

TEST(Uploads, KeepsAtMostTwoAndRefusesImpossibleTotals) {
    Uploads uploads;
    expect_error(uploads.begin(0).error(), "upload", "an empty upload");
    // The limit itself is refused; one byte less is the largest total accepted.
    expect_error(uploads.begin(kMaxRecordingFileBytes).error(), "too-long", "the file is larger than any backup can be");
    auto first = uploads.begin(kMaxRecordingFileBytes - 1); // nothing is allocated up front
    auto second = uploads.begin(1);
    // A third upload pushes out the oldest, so the first id is unknown from here on.
    auto third = uploads.begin(1);
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(*second, *first + 1);
    EXPECT_EQ(*third, *second + 1);
    expect_error(uploads.chunk(*first, 0, encode({1})).error(), "upload", "no such upload");
    EXPECT_TRUE(uploads.chunk(*second, 0, encode({2})).ok());
    EXPECT_TRUE(uploads.chunk(*third, 0, encode({3})).ok());
    uploads.discard(*third);
    uploads.discard(12345); // unknown ids are ignored
    expect_error(uploads.take(*third).error(), "upload", "no such upload");
    EXPECT_EQ(*uploads.take(*second), std::vector<std::uint8_t>{2});
}
