/*
 * Checks the library's PO-33 packet and body coding against a separately written fixture.
 * BodyBuilder produces a Body with the plain bytes, the coded bytes and each packet's offset, and
 * the library has to reproduce or accept them. A packet is a two-byte tag (low byte first), a
 * length byte, the payload and a two-byte trailer, so it takes 5 bytes more than its payload. One
 * 16-bit register masks the bytes and supplies the trailers, running on from packet to packet.
 * Single-packet calls take it from the caller, while whole-body calls are not passed one.
 */
#include "po/po_core.h"
#include "po/po_packet.h"
#include "support/po33_body.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using po33test::Body;
using po33test::BodyBuilder;

namespace {

// Tests index these packets by position, so their order matters: 1 is the pattern header, 2 the
// pattern data, 4 the longest possible payload (255 bytes), 5 a tag the library does not know, and
// the finish packet is last.
Body sample_body() {
    return BodyBuilder()
        .start()
        .pattern_header(3)
        .pattern_data({1, 2, 3, 4})
        .sound_header(0)
        .sound_data(std::vector<uint8_t>(255, 0xA5))
        .packet(0x1234, {9, 9})
        .finish()
        .build();
}

// The context must point to a vector of po_packet. Returning 0 lets the walk go on; a nonzero
// result cancels it, as CallbackCanStopTheWalk shows.
int32_t collect(const po_packet *packet, void *context) {
    static_cast<std::vector<po_packet> *>(context)->push_back(*packet);
    return 0;
}

} // namespace

TEST(PoPacket, CheckRegisterMatchesTheKnownCheckValue) {
    // CRC-16/SPI-FUJITSU of "123456789" is 0xE5CC: the fixture's bitwise register is right,
    // and the trailer the library writes after those nine payload bytes must agree with it.
    const char *text = "123456789";
    uint16_t state = 0x1D0F;
    for (const char *c = text; *c; c++) state = po33test::crc_step_bitwise(state, *c);
    EXPECT_EQ(state, 0xE5CC);

    // The library gets a fresh register because the one above has already absorbed the text. It
    // must start at 0x1D0F, where BodyBuilder starts too, or the coded bytes could not match.
    uint16_t lib_state = 0x1D0F;
    uint8_t out[16];
    po_body_report report{};
    ASSERT_EQ(po_packet_write(&lib_state, 0x4433, reinterpret_cast<const uint8_t *>(text), 9, out,
                              sizeof out, &report),
              PO_OK);
    // 3 header bytes + 9 payload bytes + 2 trailer bytes = 14.
    EXPECT_EQ(report.body_length, 14u);
    // The trailer covers the tag and length as well as the nine digits, so it is compared with the
    // fixture's bytes and not with 0xE5CC.
    Body expected = BodyBuilder().packet(0x4433, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}).build();
    EXPECT_EQ(std::vector<uint8_t>(out, out + 14), expected.coded);
}

TEST(PoPacket, WriteThenReadRoundTripsEveryPayloadLength) {
    for (size_t n : {0u, 1u, 2u, 100u, 255u}) {
        std::vector<uint8_t> payload(n);
        // 37 is odd, so no value repeats within a payload of up to 255 bytes, and a shifted or
        // swapped byte would show.
        for (size_t i = 0; i < n; i++) payload[i] = static_cast<uint8_t>(i * 37 + n);
        // Starting from something other than 0x1D0F shows that the register really comes from the
        // caller, as it must for any packet after the first.
        uint16_t write_state = 0xBEEF;
        // The buffer has exactly the size needed, so this also pins down that a perfect fit is
        // accepted.
        std::vector<uint8_t> out(n + 5);
        ASSERT_EQ(po_packet_write(&write_state, 0xEF78, payload.data(), n, out.data(), out.size(),
                                  nullptr),
                  PO_OK);
        uint16_t read_state = 0xBEEF;
        po_packet packet{};
        size_t size = 0;
        ASSERT_EQ(po_packet_read(out.data(), out.size(), &read_state, &packet, &size), PO_OK);
        EXPECT_EQ(size, n + 5);
        EXPECT_EQ(packet.tag, 0xEF78);
        EXPECT_EQ(packet.length, n);
        EXPECT_EQ(std::vector<uint8_t>(packet.payload, packet.payload + n), payload);
        EXPECT_EQ(read_state, write_state) << "both ends leave the state after the trailer";
    }
}

TEST(PoPacket, WriteAndReadRefuseBadArguments) {
    uint16_t state = 0x1D0F;
    uint8_t out[300];
    uint8_t payload[256] = {};
    EXPECT_EQ(po_packet_write(nullptr, 1, payload, 1, out, sizeof out, nullptr), PO_ERR_INVALID);
    EXPECT_EQ(po_packet_write(&state, 1, payload, 1, nullptr, sizeof out, nullptr), PO_ERR_INVALID);
    EXPECT_EQ(po_packet_write(&state, 1, nullptr, 1, out, sizeof out, nullptr), PO_ERR_INVALID);
    // 256 does not fit the one-byte length field. The output has room for the 261 bytes, so the
    // length alone causes the refusal.
    EXPECT_EQ(po_packet_write(&state, 1, payload, 256, out, sizeof out, nullptr), PO_ERR_RANGE);
    // Ten payload bytes need 15 bytes of output, and 14 is one short.
    EXPECT_EQ(po_packet_write(&state, 1, payload, 10, out, 14, nullptr), PO_ERR_BUFFER_SMALL);
    EXPECT_EQ(state, 0x1D0F) << "a refused write leaves the state alone";
    // A null payload is allowed when its length is 0, and 5 bytes then hold the whole packet. This
    // call succeeds and so advances the register.
    EXPECT_EQ(po_packet_write(&state, 1, nullptr, 0, out, 5, nullptr), PO_OK);

    Body body = BodyBuilder().packet(0x0102, {7, 8, 9}).build();
    po_packet packet{};
    size_t size = 0;
    // Needed because the successful write above moved the register, while the body was coded from
    // 0x1D0F.
    state = 0x1D0F;
    EXPECT_EQ(po_packet_read(nullptr, 3, &state, &packet, &size), PO_ERR_INVALID);
    EXPECT_EQ(po_packet_read(body.coded.data(), 8, nullptr, &packet, &size), PO_ERR_INVALID);
    EXPECT_EQ(po_packet_read(body.coded.data(), 8, &state, nullptr, &size), PO_ERR_INVALID);
    EXPECT_EQ(po_packet_read(body.coded.data(), 8, &state, &packet, nullptr), PO_ERR_INVALID);
    // A null pointer with length 0 counts as input that ends too early, not as a bad argument,
    // unlike the null pointer with length 3 above.
    EXPECT_EQ(po_packet_read(nullptr, 0, &state, &packet, &size), PO_ERR_TRUNCATED);
    // Two bytes end before the length byte; seven are one short of the full 3 + 3 + 2 = 8.
    EXPECT_EQ(po_packet_read(body.coded.data(), 2, &state, &packet, &size), PO_ERR_TRUNCATED);
    EXPECT_EQ(po_packet_read(body.coded.data(), 7, &state, &packet, &size), PO_ERR_TRUNCATED);
    std::vector<uint8_t> damaged = body.coded;
    // Index 4 is the second payload byte. The header stays intact, so the packet still has its
    // full size and only the trailer comparison can fail.
    damaged[4] ^= 0x01;
    EXPECT_EQ(po_packet_read(damaged.data(), 8, &state, &packet, &size), PO_ERR_CHECK);
    EXPECT_EQ(state, 0x1D0F) << "a failed read leaves the state alone";
    // The same register still reads the intact packet, which works only because none of the failed
    // reads moved it.
    EXPECT_EQ(po_packet_read(body.coded.data(), 8, &state, &packet, &size), PO_OK);
}

TEST(PoPacket, WhitenBytesMatchesTheCodedBodyAndWorksInPlace) {
    Body body = sample_body();
    std::vector<uint8_t> out(body.raw.size());
    uint16_t state = 0x1D0F;
    ASSERT_EQ(po_whiten_bytes(&state, body.raw.data(), out.data(), out.size()), PO_OK);
    EXPECT_EQ(out, body.coded);
    // The fixture recomputes the register from the coded bytes, so the library's final value is
    // not merely compared with itself.
    EXPECT_EQ(state, po33test::state_after_coded(body.coded, body.coded.size()));

    // Source and destination are the same buffer here, so each plain byte has to be used for the
    // register before its coded form is lost.
    std::vector<uint8_t> in_place = body.raw;
    ASSERT_EQ(po_whiten_bytes(nullptr, in_place.data(), in_place.data(), in_place.size()), PO_OK);
    EXPECT_EQ(in_place, body.coded) << "a null state whitens from the body's initial state";

    EXPECT_EQ(po_whiten_bytes(&state, nullptr, out.data(), 1), PO_ERR_INVALID);
    // With nothing to code, null pointers are accepted; one byte from a null source is not.
    EXPECT_EQ(po_whiten_bytes(&state, nullptr, nullptr, 0), PO_OK);
}

TEST(PoBodyParse, WalksEveryPacketAndWritesTheRawBody) {
    Body body = sample_body();
    // The filler makes it likely that a byte the parser fails to write shows up in the comparison.
    std::vector<uint8_t> raw(body.raw.size(), 0xEE);
    std::vector<po_packet> seen;
    po_body_report report{};
    ASSERT_EQ(po_body_parse(PO_DEVICE_PO33, body.coded.data(), body.coded.size(), raw.data(),
                            raw.size(), collect, &seen, &report),
              PO_OK);
    EXPECT_EQ(raw, body.raw);
    EXPECT_EQ(report.body_length, body.coded.size());
    EXPECT_EQ(report.packet_count, body.offsets.size());
    EXPECT_EQ(report.final_state, po33test::state_after_coded(body.coded, body.coded.size()));
    EXPECT_EQ(report.failing_offset, 0u);
    ASSERT_EQ(seen.size(), body.offsets.size());
    // Packet offsets count from the start of the body, not from the previous packet.
    for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i].offset, body.offsets[i]);
    EXPECT_EQ(seen[4].length, 255);
    EXPECT_EQ(seen[5].tag, 0x1234) << "unknown tags are carried and checked";
}

TEST(PoBodyParse, DeviceNumbersAndEmptyInput) {
    Body body = sample_body();
    po_body_report report{};
    // Only 33 is accepted. 32 and 35 are reported as unsupported, whereas 34 and 0 are invalid
    // numbers.
    struct Case {
        int32_t device;
        int32_t status;
    } cases[] = {{32, PO_ERR_UNSUPPORTED}, {35, PO_ERR_UNSUPPORTED}, {34, PO_ERR_INVALID},
                 {0, PO_ERR_INVALID},      {33, PO_OK}};
    // Without a raw buffer or a callback the parser still checks the body, so the accepted device
    // returns PO_OK.
    for (const Case &c : cases)
        EXPECT_EQ(po_body_parse(c.device, body.coded.data(), body.coded.size(), nullptr, 0,
                                nullptr, nullptr, &report),
                  c.status)
            << "device " << c.device;
    EXPECT_EQ(po_body_parse(33, nullptr, 5, nullptr, 0, nullptr, nullptr, &report),
              PO_ERR_INVALID);
    EXPECT_EQ(po_body_parse(33, nullptr, 0, nullptr, 0, nullptr, nullptr, &report),
              PO_ERR_TRUNCATED);
}

TEST(PoBodyParse, FirstPacketMustBeTheStartPacket) {
    // Every trailer checks; only the order is wrong.
    Body body = BodyBuilder().pattern_header(1).start().finish().build();
    po_body_report report{};
    EXPECT_EQ(po_body_parse(33, body.coded.data(), body.coded.size(), nullptr, 0, nullptr,
                            nullptr, &report),
              PO_ERR_NO_START);
    EXPECT_EQ(report.packet_count, 0u);
    EXPECT_EQ(report.failing_offset, 0u);

    // The start packet is recognised by its tag together with an empty payload; here the tag is
    // right but the length is 1.
    Body with_payload = BodyBuilder().packet(0x985B, {0}).finish().build();
    EXPECT_EQ(po_body_parse(33, with_payload.coded.data(), with_payload.coded.size(), nullptr, 0,
                            nullptr, nullptr, &report),
              PO_ERR_NO_START)
        << "a start tag with a payload is not the start packet";
}

TEST(PoBodyParse, AFlippedByteFailsItsPacketAndNothingAfterItChecks) {
    Body body = sample_body();
    const size_t damaged_packet = 2; // pattern data, payload 1 2 3 4
    // The three header bytes are left out because a changed length byte would move the end of the
    // packet and could give a different error.
    const size_t first = body.offsets[damaged_packet];
    const size_t next = body.offsets[damaged_packet + 1];
    // Every payload and trailer byte of the packet, one at a time.
    for (size_t at = first + 3; at < next; at++) {
        std::vector<uint8_t> coded = body.coded;
        coded[at] ^= 0x10;
        std::vector<po_packet> seen;
        po_body_report report{};
        EXPECT_EQ(po_body_parse(33, coded.data(), coded.size(), nullptr, 0, collect, &seen,
                                &report),
                  PO_ERR_CHECK)
            << "byte " << at;
        // The report names the start of the failing packet, not the damaged byte. That packet is
        // neither counted nor handed to the callback, so both counts stay at 2.
        EXPECT_EQ(report.failing_offset, first);
        EXPECT_EQ(report.packet_count, damaged_packet);
        EXPECT_EQ(seen.size(), damaged_packet);

        // A reader that skips the damaged packet carries a state that went wrong with it, so
        // the following (intact) packets no longer check either.
        uint16_t state = po33test::state_after_coded(coded, next);
        // With the wrong register the length byte decodes wrongly too. Even 255 would need only
        // 260 bytes, which the sound data packet further on supplies by itself, so the result is a
        // failed check and not truncation.
        po_packet packet{};
        size_t size = 0;
        EXPECT_EQ(po_packet_read(coded.data() + next, coded.size() - next, &state, &packet, &size),
                  PO_ERR_CHECK)
            << "byte " << at;
    }
}

TEST(PoBodyParse, TruncatedBodiesAndSmallRawBuffers) {
    Body body = sample_body();
    po_body_report report{};
    const size_t last = body.offsets.back();
    // The three lengths end inside the first header, exactly before the finish packet, and one
    // byte before the end. The middle one holds only complete packets, yet without a finish packet
    // the body is still truncated.
    for (size_t length : {size_t{1}, last, body.coded.size() - 1}) {
        EXPECT_EQ(po_body_parse(33, body.coded.data(), length, nullptr, 0, nullptr, nullptr,
                                &report),
                  PO_ERR_TRUNCATED)
            << length;
    }
    // The report is the one from the last length tried, where only the finish packet was
    // incomplete.
    EXPECT_EQ(report.failing_offset, last);
    EXPECT_EQ(report.packet_count, body.offsets.size() - 1);

    // One byte short, so every packet but the last fits and the walk gets as far as the finish
    // packet before it fails.
    std::vector<uint8_t> raw(body.coded.size() - 1);
    EXPECT_EQ(po_body_parse(33, body.coded.data(), body.coded.size(), raw.data(), raw.size(),
                            nullptr, nullptr, &report),
              PO_ERR_BUFFER_SMALL);
    EXPECT_EQ(report.failing_offset, last);
    EXPECT_EQ(report.packet_count, body.offsets.size() - 1);
    // A last packet that is cut short is truncated input, whatever the buffer could hold.
    EXPECT_EQ(po_body_parse(33, body.coded.data(), body.coded.size() - 1, raw.data(),
                            raw.size() - 1, nullptr, nullptr, &report),
              PO_ERR_TRUNCATED);
    EXPECT_EQ(po_body_parse(33, body.coded.data(), body.coded.size(), raw.data(), 3, nullptr,
                            nullptr, &report),
              PO_ERR_BUFFER_SMALL)
        << "the start packet is all there and does not fit in 3 bytes";
    EXPECT_EQ(report.failing_offset, 0u);
}

TEST(PoBodyParse, CallbackCanStopTheWalk) {
    Body body = sample_body();
    int calls = 0;
    // The comparison yields 1 on the third call and 0 before it, and the nonzero value stops the
    // walk.
    auto stop_at_third = [](const po_packet *, void *context) -> int32_t {
        return ++*static_cast<int *>(context) == 3;
    };
    po_body_report report{};
    EXPECT_EQ(po_body_parse(33, body.coded.data(), body.coded.size(), nullptr, 0, stop_at_third,
                            &calls, &report),
              PO_ERR_CANCELLED);
    // The packet that stops the walk has passed its check and is counted, yet its offset is the
    // one reported. A packet with a bad trailer is reported at its offset but not counted.
    EXPECT_EQ(report.packet_count, 3u);
    EXPECT_EQ(report.failing_offset, body.offsets[2]);
}

TEST(PoBodyEncode, CodesAValidRawBodyAndRefusesTrailingBytes) {
    Body body = sample_body();
    std::vector<uint8_t> out(body.raw.size());
    po_body_report report{};
    // The raw body already contains its trailers. Encoding checks them as it goes and does not
    // compute new ones, as the damaged case below shows.
    ASSERT_EQ(po_body_encode(33, body.raw.data(), body.raw.size(), out.data(), out.size(),
                             &report),
              PO_OK);
    EXPECT_EQ(out, body.coded);
    EXPECT_EQ(report.packet_count, body.offsets.size());

    EXPECT_EQ(po_body_encode(33, body.raw.data(), body.raw.size(), out.data(), out.size() - 1,
                             &report),
              PO_ERR_BUFFER_SMALL);

    // The body ends with its finish packet. The extra byte is refused and reported at its own
    // offset, which is the old size.
    std::vector<uint8_t> longer = body.raw;
    longer.push_back(0);
    std::vector<uint8_t> out2(longer.size());
    EXPECT_EQ(po_body_encode(33, longer.data(), longer.size(), out2.data(), out2.size(), &report),
              PO_ERR_OBJECT_RULE);
    EXPECT_EQ(report.failing_offset, body.raw.size());

    std::vector<uint8_t> damaged = body.raw;
    // This changes the first byte after the packet's header, while the reported offset is the
    // packet's start.
    damaged[body.offsets[1] + 3] ^= 1;
    EXPECT_EQ(po_body_encode(33, damaged.data(), damaged.size(), out.data(), out.size(), &report),
              PO_ERR_CHECK);
    EXPECT_EQ(report.failing_offset, body.offsets[1]);

    // Empty null input is an invalid argument here, whereas po_body_parse calls it truncated. The
    // output buffer is also required, while the parser's raw buffer is optional.
    EXPECT_EQ(po_body_encode(33, nullptr, 0, out.data(), out.size(), &report), PO_ERR_INVALID);
    EXPECT_EQ(po_body_encode(33, body.raw.data(), body.raw.size(), nullptr, 0, &report),
              PO_ERR_INVALID);
    EXPECT_EQ(po_body_encode(32, body.raw.data(), body.raw.size(), out.data(), out.size(),
                             &report),
              PO_ERR_UNSUPPORTED);
}
