/*
 * Builds packet bodies with BodyBuilder, passes their coded or raw bytes to the backup
 * constructors and compares what the accessors return with what went in. A build has two results:
 * the constructor's status covers the packets, while po33_backup_objects_status covers the
 * patterns and sounds gathered from them, so a body can be accepted and still offer no objects.
 * The from_coded helper returns an owning pointer; tests that check the out pointer, pass an
 * allocator or build from raw bytes call the constructors directly.
 */
#include "po/po33_backup.h"
#include "po/po_core.h"
#include "support/failing_allocator.h"
#include "support/po33_body.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using po33test::Body;
using po33test::BodyBuilder;

namespace {

struct BackupDeleter {
    void operator()(po33_backup *backup) const { po33_backup_free(backup); }
};
using BackupPtr = std::unique_ptr<po33_backup, BackupDeleter>;

// Status travels through the out parameter so that a test can assert on it before touching the
// backup; a failed build leaves the returned pointer empty.
BackupPtr from_coded(const std::vector<uint8_t> &coded, int32_t *status,
                     po_body_report *report = nullptr) {
    po33_backup *backup = nullptr;
    *status = po33_backup_from_coded(coded.data(), coded.size(), nullptr, &backup, report);
    return BackupPtr(backup);
}

// Copies the object's bytes so they can be compared with a vector. The size decides first, because
// an object of size 0 has a null data pointer and yields an empty vector here.
std::vector<uint8_t> bytes_of(const po33_object_info &view) {
    return view.size ? std::vector<uint8_t>(view.data, view.data + view.size)
                     : std::vector<uint8_t>();
}

// Patterns in slots 7 and 2, sounds in slots 0 and 200, an unknown packet and an empty data
// packet in between.
Body mixed_body() {
    // Tests below hard-code positions in this sequence. Counting the start packet as 0, the
    // headers are at 1 (pattern 7), 4 (sound 200), 7 (pattern 2) and 10 (sound 0), the unknown
    // packet at 6, the empty data packet at 8 and finish at 12. Inserting a packet shifts the
    // header indexes and the damaged packet's position expected elsewhere.
    return BodyBuilder()
        .start()
        .pattern_header(7)
        .pattern_data({1, 2, 3})
        .pattern_data({4})
        .sound_header(200)
        .sound_data({10, 11})
        .packet(0x5555, {0xFF})
        .pattern_header(2)
        .pattern_data({})
        .pattern_data({5, 6})
        .sound_header(0)
        .sound_data({20})
        .finish()
        .build();
}

} // namespace

TEST(Po33Backup, IndexesPacketsAndObjects) {
    Body body = mixed_body();
    int32_t status;
    po_body_report report{};
    BackupPtr backup = from_coded(body.coded, &status, &report);
    ASSERT_EQ(status, PO_OK);
    EXPECT_EQ(report.body_length, body.coded.size());

    size_t length = 0;
    const uint8_t *raw = po33_backup_raw_body(backup.get(), &length);
    ASSERT_EQ(length, body.raw.size());
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + length), body.raw);
    const uint8_t *coded = po33_backup_coded_body(backup.get(), &length);
    EXPECT_EQ(std::vector<uint8_t>(coded, coded + length), body.coded);

    ASSERT_EQ(po33_backup_packet_count(backup.get()), body.offsets.size());
    for (size_t i = 0; i < body.offsets.size(); i++) {
        po33_packet_entry entry{};
        ASSERT_EQ(po33_backup_packet(backup.get(), i, &entry), PO_OK);
        EXPECT_EQ(entry.offset, body.offsets[i]);
        // Bytes 0 and 1 of a packet are its tag, low byte first, and byte 2 is its payload length.
        // The shift binds tighter than the or: bytes 0xB5, 0x68 give 0xB5 | 0x6800 = 0x68B5.
        EXPECT_EQ(entry.length, body.raw[body.offsets[i] + 2]);
        EXPECT_EQ(entry.tag, body.raw[body.offsets[i]] | body.raw[body.offsets[i] + 1] << 8);
    }
    po33_packet_entry entry{};
    EXPECT_EQ(po33_backup_packet(backup.get(), body.offsets.size(), &entry), PO_ERR_RANGE);
    EXPECT_EQ(sizeof(po33_packet_entry), 16u);

    EXPECT_EQ(po33_backup_objects_status(backup.get()), PO_OK);
    EXPECT_EQ(po33_backup_object_count(backup.get(), PO33_KIND_PATTERN), 2u);
    EXPECT_EQ(po33_backup_object_count(backup.get(), PO33_KIND_SOUND), 2u);

    // Kind 0 is a pattern and 1 a sound. The packets column counts data packets without the
    // header, and header is the header packet's index in the whole body. Pattern 7 has its header
    // at 1 and its data in packets 2 and 3, hence 2 and 1.
    struct Expected {
        uint32_t kind, slot;
        std::vector<uint8_t> data;
        uint64_t packets, header;
    } expected[] = {
        {0, 7, {1, 2, 3, 4}, 2, 1},
        {0, 2, {5, 6}, 2, 7}, // the empty data packet counts as a packet
        {1, 200, {10, 11}, 1, 4},
        {1, 0, {20}, 1, 10},
    };
    for (const Expected &e : expected) {
        po33_object_info view{};
        ASSERT_EQ(po33_backup_object(backup.get(), e.kind, e.slot, &view), PO_OK) << e.slot;
        EXPECT_EQ(view.kind, e.kind);
        EXPECT_EQ(view.slot, e.slot);
        EXPECT_EQ(bytes_of(view), e.data) << e.slot;
        EXPECT_EQ(view.packet_count, e.packets) << e.slot;
        EXPECT_EQ(view.header_index, e.header) << e.slot;
        EXPECT_EQ(view.selected_again, 0u);
    }
}

TEST(Po33Backup, ObjectAccessorsByIndexAndTheirErrors) {
    int32_t status;
    BackupPtr backup = from_coded(mixed_body().coded, &status);
    ASSERT_EQ(status, PO_OK);
    po33_object_info view{};

    // n-th object in slot order, not body order.
    ASSERT_EQ(po33_backup_object_at(backup.get(), PO33_KIND_PATTERN, 0, &view), PO_OK);
    EXPECT_EQ(view.slot, 2u);
    ASSERT_EQ(po33_backup_object_at(backup.get(), PO33_KIND_PATTERN, 1, &view), PO_OK);
    EXPECT_EQ(view.slot, 7u);
    ASSERT_EQ(po33_backup_object_at(backup.get(), PO33_KIND_SOUND, 1, &view), PO_OK);
    EXPECT_EQ(view.slot, 200u);

    // Slots run from 0 to 255: an unused slot in that range, 3 or 255, is not found, while 256 is
    // out of range. An unknown kind and a null backup are invalid arguments.
    struct Case {
        const po33_backup *backup;
        uint32_t kind;
        uint32_t slot;
        int32_t status;
    } by_slot[] = {
        {backup.get(), 0, 3, PO_ERR_NOT_FOUND},  {backup.get(), 0, 256, PO_ERR_RANGE},
        {backup.get(), 2, 0, PO_ERR_INVALID},    {nullptr, 0, 7, PO_ERR_INVALID},
        {backup.get(), 1, 255, PO_ERR_NOT_FOUND},
    };
    for (const Case &c : by_slot) {
        // A stale nonzero size shows that the failed call itself clears the view, and setting it
        // again in each pass keeps one case from hiding another.
        view.size = 99;
        EXPECT_EQ(po33_backup_object(c.backup, c.kind, c.slot, &view), c.status) << c.slot;
        EXPECT_EQ(view.size, 0u) << "a failed lookup clears the view";
    }
    EXPECT_EQ(po33_backup_object(backup.get(), 0, 7, nullptr), PO_ERR_INVALID);
    EXPECT_EQ(po33_backup_object_at(backup.get(), 0, 2, &view), PO_ERR_RANGE) << "n = count";
    EXPECT_EQ(po33_backup_object_at(backup.get(), 1, 2, &view), PO_ERR_RANGE);
    EXPECT_EQ(po33_backup_object_at(backup.get(), 2, 0, &view), PO_ERR_INVALID);

    EXPECT_EQ(po33_backup_object_count(backup.get(), 2), 0u);
    EXPECT_EQ(po33_backup_object_count(nullptr, 0), 0u);
    EXPECT_EQ(po33_backup_packet_count(nullptr), 0u);
    EXPECT_EQ(po33_backup_objects_status(nullptr), PO_ERR_INVALID);
    size_t length = 7;
    EXPECT_EQ(po33_backup_raw_body(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0u);
    po33_backup_free(nullptr);
}

// Selecting slot 5, then 9, then 5 again must continue object 5 where it stopped. Its data packets
// {1, 2}, {3} and {4, 5} are not all adjacent in the body, yet the view shows one contiguous run
// of five bytes.
TEST(Po33Backup, RepeatedHeaderSelectsTheSlotAgainAndAppendsItsData) {
    Body body = BodyBuilder()
                    .start()
                    .pattern_header(5)
                    .pattern_data({1, 2})
                    .pattern_header(9)
                    .pattern_data({7})
                    .pattern_header(5)
                    .pattern_data({3})
                    .pattern_data({4, 5})
                    .finish()
                    .build();
    int32_t status;
    BackupPtr backup = from_coded(body.coded, &status);
    ASSERT_EQ(status, PO_OK);
    EXPECT_EQ(po33_backup_object_count(backup.get(), PO33_KIND_PATTERN), 2u);
    po33_object_info view{};
    ASSERT_EQ(po33_backup_object(backup.get(), PO33_KIND_PATTERN, 5, &view), PO_OK);
    EXPECT_EQ(bytes_of(view), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(view.selected_again, 1u);
    EXPECT_EQ(view.packet_count, 3u);
    EXPECT_EQ(view.header_index, 1u) << "the first header stays the object's header";
    ASSERT_EQ(po33_backup_object(backup.get(), PO33_KIND_PATTERN, 9, &view), PO_OK);
    EXPECT_EQ(bytes_of(view), (std::vector<uint8_t>{7}));
    EXPECT_EQ(view.selected_again, 0u);
}

TEST(Po33Backup, EmptyObjectHasNoDataPointer) {
    Body body = BodyBuilder().start().sound_header(4).sound_data({}).finish().build();
    int32_t status;
    BackupPtr backup = from_coded(body.coded, &status);
    ASSERT_EQ(status, PO_OK);
    po33_object_info view{};
    ASSERT_EQ(po33_backup_object(backup.get(), PO33_KIND_SOUND, 4, &view), PO_OK);
    EXPECT_EQ(view.size, 0u);
    EXPECT_EQ(view.data, nullptr);
    EXPECT_EQ(view.packet_count, 1u);
}

// Packet checks and object rules are separate: these bodies pass the first and break the second,
// so bytes and packets stay readable. Pattern 1 has a valid header in the first and third body,
// yet it is withheld too, since one broken rule drops the whole object index.
TEST(Po33Backup, BrokenObjectRulesKeepThePacketsButNoObjects) {
    struct Case {
        const char *name;
        Body body;
    } cases[] = {
        {"sound header with a 2-byte payload",
         BodyBuilder().start().pattern_header(1).pattern_data({1}).packet(0x68B5, {1, 2}).finish().build()},
        {"pattern header with no payload",
         BodyBuilder().start().packet(0xA041, {}).finish().build()},
        {"sound data before any sound header",
         BodyBuilder().start().pattern_header(1).sound_data({1}).finish().build()},
    };
    for (const Case &c : cases) {
        int32_t status;
        BackupPtr backup = from_coded(c.body.coded, &status);
        ASSERT_EQ(status, PO_OK) << c.name;
        EXPECT_EQ(po33_backup_objects_status(backup.get()), PO_ERR_OBJECT_RULE) << c.name;
        EXPECT_EQ(po33_backup_packet_count(backup.get()), c.body.offsets.size()) << c.name;
        size_t length = 0;
        const uint8_t *raw = po33_backup_raw_body(backup.get(), &length);
        EXPECT_EQ(std::vector<uint8_t>(raw, raw + length), c.body.raw) << c.name;
        for (uint32_t kind = 0; kind < 2; kind++) {
            po33_object_info view{};
            EXPECT_EQ(po33_backup_object_count(backup.get(), kind), 0u) << c.name;
            EXPECT_EQ(po33_backup_object(backup.get(), kind, 1, &view), PO_ERR_OBJECT_RULE);
            EXPECT_EQ(po33_backup_object(backup.get(), kind, 300, &view), PO_ERR_OBJECT_RULE)
                << "the objects status comes before the slot check";
            EXPECT_EQ(po33_backup_object_at(backup.get(), kind, 0, &view), PO_ERR_OBJECT_RULE);
        }
    }
}

TEST(Po33Backup, ConstructorsRefuseBadInput) {
    Body body = mixed_body();
    // A made-up nonnull address that is never dereferenced: finding null after the first refusal
    // proves the constructor wrote the out pointer.
    po33_backup *backup = reinterpret_cast<po33_backup *>(0x1);
    po_body_report report{};

    // First packet not the start packet: -8 although every trailer checks.
    Body no_start = BodyBuilder().sound_header(1).start().finish().build();
    EXPECT_EQ(po33_backup_from_coded(no_start.coded.data(), no_start.coded.size(), nullptr,
                                     &backup, &report),
              PO_ERR_NO_START);
    EXPECT_EQ(backup, nullptr) << "the out pointer is cleared first";

    std::vector<uint8_t> damaged = body.coded;
    // Flips one bit in the first payload byte of packet 5, three bytes past its start, after the
    // tag and length. Packets 0 to 4 still check, so the report names the offset of packet 5 and
    // counts five packets.
    damaged[body.offsets[5] + 3] ^= 0x80;
    EXPECT_EQ(po33_backup_from_coded(damaged.data(), damaged.size(), nullptr, &backup, &report),
              PO_ERR_CHECK);
    EXPECT_EQ(report.failing_offset, body.offsets[5]);
    EXPECT_EQ(report.packet_count, 5u);

    EXPECT_EQ(po33_backup_from_coded(body.coded.data(), body.coded.size(), nullptr, nullptr,
                                     &report),
              PO_ERR_INVALID);
    // A null pointer with a nonzero size is a bad argument, but null with size 0 counts as an
    // empty coded body and is reported as truncated. The raw constructor treats the same empty
    // input as invalid.
    EXPECT_EQ(po33_backup_from_coded(nullptr, 4, nullptr, &backup, &report), PO_ERR_INVALID);
    EXPECT_EQ(po33_backup_from_coded(nullptr, 0, nullptr, &backup, &report), PO_ERR_TRUNCATED);
    EXPECT_EQ(po33_backup_from_raw(nullptr, 0, nullptr, &backup, &report), PO_ERR_INVALID);
    po_allocator half{nullptr, nullptr, nullptr};
    EXPECT_EQ(po33_backup_from_coded(body.coded.data(), body.coded.size(), &half, &backup,
                                     &report),
              PO_ERR_INVALID);
    EXPECT_EQ(backup, nullptr);
}

// A coded body ends at its finish packet, so trailing bytes are left out of the stored body; a raw
// body must end exactly there. The raw failure is reported at the offset of the first extra byte,
// which equals the length of the proper body.
TEST(Po33Backup, BytesAfterTheFinishPacketAreIgnoredWhenCodedAndRefusedWhenRaw) {
    Body body = mixed_body();
    std::vector<uint8_t> coded = body.coded;
    std::vector<uint8_t> raw = body.raw;
    for (uint8_t extra : {0x00, 0x5B, 0xFF}) {
        coded.push_back(extra);
        raw.push_back(extra);
    }
    po_body_report report{};
    po33_backup *backup = nullptr;
    ASSERT_EQ(po33_backup_from_coded(coded.data(), coded.size(), nullptr, &backup, &report),
              PO_OK);
    size_t length = 0;
    po33_backup_raw_body(backup, &length);
    EXPECT_EQ(length, body.raw.size());
    po33_backup_free(backup);

    EXPECT_EQ(po33_backup_from_raw(raw.data(), raw.size(), nullptr, &backup, &report),
              PO_ERR_OBJECT_RULE);
    EXPECT_EQ(backup, nullptr);
    EXPECT_EQ(report.failing_offset, body.raw.size());
}

// Both directions are compared with the builder's bytes, so two errors that cancel out are still
// caught. The fixed seed makes a failing round repeatable.
TEST(Po33Backup, RawCodedRawRoundTripOfRandomBodies) {
    std::mt19937 rng(1234);
    const uint16_t tags[] = {0xA041, 0xC498, 0x68B5, 0xEF78, 0x7777};
    for (int round = 0; round < 50; round++) {
        BodyBuilder builder;
        builder.start();
        int packets = static_cast<int>(rng() % 40);
        for (int i = 0; i < packets; i++) {
            uint16_t tag = tags[rng() % 5];
            // A header needs exactly one payload byte, its slot. Other packets take 0 to 255
            // bytes, the range that the one-byte length field can hold.
            size_t n = (tag == 0xA041 || tag == 0x68B5) ? 1 : rng() % 256;
            std::vector<uint8_t> payload(n);
            for (uint8_t &b : payload) b = static_cast<uint8_t>(rng());
            builder.packet(tag, std::move(payload));
        }
        Body body = builder.finish().build();

        po33_backup *from_raw = nullptr;
        ASSERT_EQ(po33_backup_from_raw(body.raw.data(), body.raw.size(), nullptr, &from_raw,
                                       nullptr),
                  PO_OK);
        size_t length = 0;
        const uint8_t *coded = po33_backup_coded_body(from_raw, &length);
        std::vector<uint8_t> coded_copy(coded, coded + length);
        EXPECT_EQ(coded_copy, body.coded);

        po33_backup *from_coded = nullptr;
        ASSERT_EQ(po33_backup_from_coded(coded_copy.data(), coded_copy.size(), nullptr,
                                         &from_coded, nullptr),
                  PO_OK);
        const uint8_t *raw = po33_backup_raw_body(from_coded, &length);
        EXPECT_EQ(std::vector<uint8_t>(raw, raw + length), body.raw);
        // Random bodies may place data before a header, so the objects status need not be PO_OK;
        // what matters is that both constructors reach the same status and counts.
        EXPECT_EQ(po33_backup_objects_status(from_coded), po33_backup_objects_status(from_raw));
        for (uint32_t kind = 0; kind < 2; kind++)
            EXPECT_EQ(po33_backup_object_count(from_coded, kind),
                      po33_backup_object_count(from_raw, kind));
        po33_backup_free(from_raw);
        po33_backup_free(from_coded);
    }
}

TEST(Po33Backup, EveryFailedAllocationLeavesNothingBehind) {
    // Allocations of a build: record, raw body, coded body, packet index and, when the object
    // index is sound, the object data; from a raw body also the temporary coded copy first.
    struct Case {
        const char *name;
        Body body;
        long allocations;
    } cases[] = {
        {"objects", mixed_body(), 5},
        {"broken objects", BodyBuilder().start().sound_data({1}).finish().build(), 4},
    };
    for (const Case &c : cases) {
        for (int raw_input = 0; raw_input < 2; raw_input++) {
            const std::vector<uint8_t> &input = raw_input ? c.body.raw : c.body.coded;
            long fail_at = 0;
            // Lets request 0 fail, then 1, and so on, until a build finishes without reaching the
            // failing request. The value at which that happens is the number of allocations: with
            // five, requests 0 to 4 fail and the pass with 5 succeeds.
            for (;; fail_at++) {
                potest::FailingAllocator heap(fail_at);
                po33_backup *backup = nullptr;
                int32_t status =
                    raw_input ? po33_backup_from_raw(input.data(), input.size(), heap.get(),
                                                     &backup, nullptr)
                              : po33_backup_from_coded(input.data(), input.size(), heap.get(),
                                                       &backup, nullptr);
                if (!heap.failed()) {
                    ASSERT_EQ(status, PO_OK);
                    EXPECT_GT(heap.live(), 0);
                    po33_backup_free(backup);
                    EXPECT_EQ(heap.live(), 0) << "the backup releases through its allocator";
                    break;
                }
                EXPECT_EQ(status, PO_ERR_NO_MEMORY) << c.name << " request " << fail_at;
                EXPECT_EQ(backup, nullptr);
                EXPECT_EQ(heap.live(), 0) << c.name << " leaked after request " << fail_at;
            }
            // Raw input costs one extra allocation for the temporary coded copy: 6 instead of 5
            // for the mixed body, 5 instead of 4 for the broken one.
            EXPECT_EQ(fail_at, c.allocations + raw_input) << c.name << (raw_input ? " from raw" : " from coded");
        }
    }
}
