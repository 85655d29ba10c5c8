/*
 * Checks how a sound is read and turned into 16-bit samples: a nine-byte header of two
 * little-endian positions and one more byte, followed by one-byte sample codes. The tests build on
 * one another, from the value of a single code, through the header and its bounds, to expanding
 * the codes between start and end. Parsing only flags bad bounds, while expanding refuses them.
 */
#include "po/po33_sound.h"
#include "po/po_core.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a sound by hand, low byte first: a start of 0x01000000 becomes 00 00 00 01. Nothing is
// checked, so tests can ask for bounds that do not fit the codes.
std::vector<uint8_t> sound(uint32_t start, uint32_t end, uint8_t byte8,
                           std::vector<uint8_t> codes) {
    std::vector<uint8_t> bytes;
    for (uint32_t v : {start, end})
        for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    bytes.push_back(byte8);
    bytes.insert(bytes.end(), codes.begin(), codes.end());
    return bytes;
}

} // namespace

TEST(Po33Sound, SampleCodes) {
    // The values follow (8 * low nibble + 132) * 2^high nibble - 132. For 0x35 that is 172 * 8 -
    // 132 = 1244. Codes above 0x80 negate the value of 256 minus the code, so 0xFF gives -8. 0x80
    // has no partner and shares the value of 0x81.
    struct Case {
        uint8_t code;
        int16_t pcm;
    } cases[] = {
        {0x00, 0},      {0x01, 8},       {0x7F, 32124}, {0x80, -32124}, {0x81, -32124},
        {0xFF, -8},     {0x10, 132},     {0x0F, 120},   {0xF0, -132},   {0x35, (8 * 5 + 132) * 8 - 132},
    };
    for (const Case &c : cases)
        EXPECT_EQ(po33_sample_code_to_pcm_experimental(c.code), c.pcm) << int(c.code);
    // Codes above 128 mirror the codes below it.
    for (int code = 1; code < 128; code++)
        EXPECT_EQ(po33_sample_code_to_pcm_experimental(static_cast<uint8_t>(256 - code)),
                  -po33_sample_code_to_pcm_experimental(static_cast<uint8_t>(code)))
            << code;
}

TEST(Po33Sound, HeaderParse) {
    std::vector<uint8_t> bytes = sound(1, 4, 0x42, {0, 1, 2, 3, 4});
    po33_sound_header header{};
    ASSERT_EQ(po33_sound_header_parse(bytes.data(), bytes.size(), &header), PO_OK);
    EXPECT_EQ(header.start, 1u);
    EXPECT_EQ(header.end, 4u);
    EXPECT_EQ(header.byte8, 0x42);
    // The header points into the caller's bytes and copies nothing, so it is valid only as long as
    // they are.
    EXPECT_EQ(header.codes, bytes.data() + 9);
    EXPECT_EQ(header.codes_length, 5u);
    EXPECT_EQ(header.bounds_valid, 1);

    // Valid means start < end <= number of codes, here 5. The last row also pins the byte order:
    // read high byte first, its bounds would be 1 and 2 and would pass.
    struct Bounds {
        uint32_t start, end;
        int valid;
    } bounds[] = {{0, 5, 1}, {0, 6, 0}, {3, 3, 0}, {4, 2, 0}, {0x01000000, 0x02000000, 0}};
    for (const Bounds &b : bounds) {
        bytes = sound(b.start, b.end, 0, {0, 1, 2, 3, 4});
        ASSERT_EQ(po33_sound_header_parse(bytes.data(), bytes.size(), &header), PO_OK);
        EXPECT_EQ(header.start, b.start);
        EXPECT_EQ(header.end, b.end);
        EXPECT_EQ(header.bounds_valid, b.valid) << b.start << ".." << b.end;
    }

    // All header fields are present here, but a sound without a single code still counts as
    // truncated.
    std::vector<uint8_t> nine = sound(0, 1, 0, {});
    EXPECT_EQ(po33_sound_header_parse(nine.data(), nine.size(), &header), PO_ERR_TRUNCATED);
    EXPECT_EQ(po33_sound_header_parse(nullptr, 10, &header), PO_ERR_INVALID);
    EXPECT_EQ(po33_sound_header_parse(bytes.data(), bytes.size(), nullptr), PO_ERR_INVALID);
}

TEST(Po33Sound, ExpandsTheCodesBetweenStartAndEnd) {
    // Positions 1 to 3 are wanted and the end is exclusive. The 0x7F on either side would appear
    // as 32124 if a bound were off by one.
    std::vector<uint8_t> bytes = sound(1, 4, 0, {0x7F, 0x01, 0xFF, 0x80, 0x7F});
    std::vector<int16_t> out(3, 1);
    size_t count = 99;
    ASSERT_EQ(po33_sound_expand_experimental(bytes.data(), bytes.size(), out.data(), out.size(),
                                             &count),
              PO_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(out, (std::vector<int16_t>{8, -8, -32124}));

    struct Case {
        std::vector<uint8_t> bytes;
        int16_t *output;
        size_t capacity;
        int32_t status;
    } cases[] = {
        {bytes, out.data(), 2, PO_ERR_BUFFER_SMALL},
        {bytes, nullptr, 3, PO_ERR_INVALID},
        {sound(2, 9, 0, {1, 2, 3}), out.data(), 3, PO_ERR_OBJECT_RULE},
        {sound(0, 0, 0, {1}), out.data(), 3, PO_ERR_OBJECT_RULE},
        {sound(0, 1, 0, {}), out.data(), 3, PO_ERR_TRUNCATED},
    };
    for (const Case &c : cases) {
        count = 99;
        EXPECT_EQ(po33_sound_expand_experimental(c.bytes.data(), c.bytes.size(), c.output,
                                                 c.capacity, &count),
                  c.status);
        EXPECT_EQ(count, 0u) << "the count is cleared first";
    }
    EXPECT_EQ(po33_sound_expand_experimental(bytes.data(), bytes.size(), out.data(), 3, nullptr),
              PO_ERR_INVALID);

    // With no codes to expand, null pointers are accepted; with one code, either null pointer is
    // refused.
    EXPECT_EQ(po33_sample_expand_experimental(nullptr, 0, nullptr), PO_OK);
    EXPECT_EQ(po33_sample_expand_experimental(nullptr, 1, out.data()), PO_ERR_INVALID);
    EXPECT_EQ(po33_sample_expand_experimental(bytes.data(), 1, nullptr), PO_ERR_INVALID);
}
