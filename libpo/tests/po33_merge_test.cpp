// Merging takes captured from recordings made by the test transmitter.
#include "po/po33_merge.h"
#include "po/po33_rx.h"
#include "po/po_core.h"
#include "support/failing_allocator.h"
#include "support/po33_body.h"
#include "support/po33_transmitter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using po33test::Recording;
using po33test::TransmitOptions;

namespace {

struct TakeDeleter {
    void operator()(po33_take *take) const { po33_take_free(take); }
};
using TakePtr = std::unique_ptr<po33_take, TakeDeleter>;
struct BackupDeleter {
    void operator()(po33_backup *backup) const { po33_backup_free(backup); }
};
using BackupPtr = std::unique_ptr<po33_backup, BackupDeleter>;

struct Captured {
    Recording recording;
    TakePtr take;
    int32_t status;
};

Captured capture(const std::vector<uint8_t> &body, TransmitOptions o = {}) {
    Captured c{po33test::transmit(body, o), nullptr, 0};
    po33_take *take = nullptr;
    // Left and right samples are interleaved in one buffer, hence the stride of 2. A failed status
    // can still come with a take: damaged recordings give PO_ERR_NOT_FOUND here, and their takes
    // are what the merge tests feed in.
    c.status = po33_capture_take_f32(c.recording.left(), c.recording.right(), c.recording.frames,
                                     2, nullptr, &take, c.recording.sample_rate, nullptr);
    c.take.reset(take);
    return c;
}

TransmitOptions damaged_at(size_t byte, size_t bytes = 3) {
    TransmitOptions o;
    o.damage_byte = byte;
    o.damage_bytes = bytes;
    return o;
}

struct Merged {
    int32_t status;
    po33_merge_report report;
    BackupPtr backup;
    std::vector<po33_merge_copy> copies;
};

// Collects the outputs of one merge into owning values. The copy list is duplicated into a vector
// and then released with a null allocator, matching the one the merge was given. When copies is
// null, count is not used and the vector stays empty.
Merged merge(const std::vector<const po33_take *> &takes) {
    Merged m{};
    po33_backup *backup = nullptr;
    po33_merge_copy *copies = nullptr;
    size_t count = 0;
    m.status = po33_backup_merge_takes(takes.data(), takes.size(), nullptr, &backup, &m.report,
                                       &copies, &count);
    m.backup.reset(backup);
    if (copies != nullptr) m.copies.assign(copies, copies + count);
    po33_merge_copies_free(copies, nullptr);
    return m;
}

std::vector<uint8_t> coded_of(const po33_backup *backup) {
    size_t length = 0;
    const uint8_t *coded = po33_backup_coded_body(backup, &length);
    return std::vector<uint8_t>(coded, coded + length);
}

// Indexes of the packets of a coded body that overlap bytes [first, first + count).
std::vector<uint64_t> packets_over(const std::vector<uint8_t> &coded, size_t first,
                                   size_t count) {
    po33_backup *raw = nullptr;
    EXPECT_EQ(po33_backup_from_coded(coded.data(), coded.size(), nullptr, &raw, nullptr), PO_OK);
    BackupPtr backup(raw);
    std::vector<uint64_t> hit;
    for (uint64_t i = 0; i < po33_backup_packet_count(raw); i++) {
        po33_packet_entry e;
        po33_backup_packet(raw, i, &e);
        // A packet takes 3 bytes of tag and length, its payload and a 2-byte trailer. Both ranges
        // are half open: with first 1200, a packet at 1100 with 95 payload bytes ends at 1200 and
        // is no hit, while 96 payload bytes make it one.
        size_t end = e.offset + e.length + 5;
        if (e.offset < first + count && end > first) hit.push_back(i);
    }
    return hit;
}

const std::vector<uint8_t> &body() {
    static const std::vector<uint8_t> b = po33test::random_coded_body(7000, 21);
    return b;
}

} // namespace

TEST(Po33Merge, OneGoodTakeMergesToTheSameBody) {
    Captured c = capture(body());
    ASSERT_EQ(c.status, PO_OK);
    Merged m = merge({c.take.get()});
    ASSERT_EQ(m.status, PO_OK);
    EXPECT_EQ(coded_of(m.backup.get()), body());
    const uint64_t packets = po33_backup_packet_count(m.backup.get());
    EXPECT_EQ(m.report.status, PO_OK);
    EXPECT_EQ(m.report.packets, packets);
    EXPECT_EQ(m.report.body_bytes, body().size());
    EXPECT_EQ(m.report.single_copy_packets, packets);
    EXPECT_EQ(m.report.realignments, 0u);
    EXPECT_EQ(m.report.failing_packet, 0u);
    ASSERT_EQ(m.copies.size(), packets);
    for (size_t i = 0; i < m.copies.size(); i++) {
        const po33_merge_copy &copy = m.copies[i];
        po33_packet_entry entry;
        po33_backup_packet(m.backup.get(), i, &entry);
        EXPECT_EQ(copy.packet_index, i);
        EXPECT_EQ(copy.take_index, 0u);
        EXPECT_EQ(copy.reference, 1u);
        EXPECT_EQ(copy.body_offset, entry.offset);
        EXPECT_EQ(copy.packet_length, entry.length + 5u);
        // Each coded byte travels as two nibbles, so a packet at byte 10 begins at nibble 20. With
        // a total length of 9 bytes the next packet begins at nibble 38, the one end_frame refers
        // to.
        EXPECT_EQ(copy.nibble_position, 2 * entry.offset);
        // Frames mark the end of the packet's first nibble and of the next packet's first.
        EXPECT_NEAR(copy.start_frame, c.recording.nibble_end(copy.nibble_position), 1.0) << i;
        EXPECT_NEAR(copy.end_frame,
                    c.recording.nibble_end(copy.nibble_position + 2 * copy.packet_length), 1.0)
            << i;
    }
}

TEST(Po33Merge, TakesDamagedAtDifferentPlacesMerge) {
    // Second take: damage far enough after the first take's that the first has earned back
    // its trust; third variant loses six nibbles instead, shifting the rest of its stream.
    TransmitOptions lost_symbols;
    // Nibble 10000 is the first nibble of byte 5000, and six nibbles are three bytes, so the loss
    // hits bytes 5000 to 5002, the same ones the damaged variant spoils. That lets both cases use
    // the same second_damage.
    lost_symbols.drop_nibble = 2 * 5000;
    lost_symbols.drop_nibbles = 6;
    struct Case {
        const char *name;
        TransmitOptions second;
        size_t second_damage;
    };
    const Case cases[] = {{"damaged", damaged_at(5000), 5000}, {"shifted", lost_symbols, 5000}};
    Captured first = capture(body(), damaged_at(1200));
    ASSERT_EQ(first.status, PO_ERR_NOT_FOUND);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Captured second = capture(body(), c.second);
        ASSERT_EQ(second.status, PO_ERR_NOT_FOUND);
        Merged m = merge({first.take.get(), second.take.get()});
        ASSERT_EQ(m.status, PO_OK);
        EXPECT_EQ(coded_of(m.backup.get()), body());
        EXPECT_EQ(m.report.realignments, 2u);
        // The sum cannot count a packet twice: a packet is at most 255 + 5 = 260 bytes long, far
        // less than the distance between bytes 1200 and 5000.
        size_t damaged = packets_over(body(), 1200, 3).size() +
                         packets_over(body(), c.second_damage, 3).size();
        EXPECT_EQ(m.report.single_copy_packets, damaged);
        // Every packet has a reference copy; the damaged ones have only that one.
        std::vector<int> references(po33_backup_packet_count(m.backup.get()));
        for (const po33_merge_copy &copy : m.copies) references[copy.packet_index] += copy.reference;
        for (int r : references) EXPECT_EQ(r, 1);
        // Two takes would give two copies per packet, less one for each damaged packet. With 40
        // packets and 2 of them damaged that is 78 copies.
        EXPECT_EQ(m.copies.size(), 2 * references.size() - damaged);
    }
}

TEST(Po33Merge, AResynchronisedTakeMustEarnTrustBeforeItAloneCarriesAPacket) {
    // The second take breaks soon after the first one was re-synchronised: only the untrusted
    // first take carries that packet.
    Captured first = capture(body(), damaged_at(1200));
    Captured second = capture(body(), damaged_at(1800));
    Merged m = merge({first.take.get(), second.take.get()});
    EXPECT_EQ(m.status, PO_ERR_BROKEN_EVERYWHERE);
    EXPECT_EQ(m.report.failing_packet, packets_over(body(), 1800, 3).front());
    // The take indexes are 0 and 1, so 2, the number of takes, says that the failure belongs to no
    // single take.
    EXPECT_EQ(m.report.failing_take, 2u);
    EXPECT_EQ(m.backup, nullptr);
    EXPECT_TRUE(m.copies.empty());
}

// The damaged ranges, bytes 3000 to 3002 and 3001 to 3003, overlap, so neither take can stand in
// for the other there.
TEST(Po33Merge, APacketBrokenInEveryTakeIsNamed) {
    Captured first = capture(body(), damaged_at(3000));
    Captured second = capture(body(), damaged_at(3001));
    Merged m = merge({first.take.get(), second.take.get()});
    EXPECT_EQ(m.status, PO_ERR_BROKEN_EVERYWHERE);
    EXPECT_EQ(m.report.failing_packet, packets_over(body(), 3000, 3).front());
    // Packets before the failing one were merged, so their count equals its index: a failure at
    // packet 12 leaves packets 0 to 11.
    EXPECT_EQ(m.report.packets, m.report.failing_packet);
    EXPECT_EQ(m.report.failing_take, 2u);
}

// Both takes decode on their own, so the disagreement must come from comparing contents. Packets 0
// to 2 are the start, the sound header and the block of sevens, equal in both; the differing block
// is packet 3, and the report names the second take, index 1.
TEST(Po33Merge, TakesOfDifferentBackupsDisagreeAtTheFirstDifferentPacket) {
    auto build = [](uint8_t differing) {
        return po33test::BodyBuilder()
            .start()
            .sound_header(1)
            .sound_data(std::vector<uint8_t>(200, 7))
            .sound_data(std::vector<uint8_t>(200, differing))
            .sound_data(std::vector<uint8_t>(200, 9))
            .finish()
            .build()
            .coded;
    };
    Captured a = capture(build(8)), b = capture(build(10));
    ASSERT_EQ(a.status, PO_OK);
    ASSERT_EQ(b.status, PO_OK);
    Merged m = merge({a.take.get(), b.take.get()});
    EXPECT_EQ(m.status, PO_ERR_DIFFERENT_BACKUPS);
    EXPECT_EQ(m.report.failing_packet, 3u);
    EXPECT_EQ(m.report.failing_take, 1u);
}

TEST(Po33Merge, RefusesBadArguments) {
    Captured c = capture(po33test::random_coded_body(300, 2));
    ASSERT_EQ(c.status, PO_OK);
    // Sixteen takes are the most a merge accepts. The same take may appear repeatedly; each entry
    // adds its own copy of each packet, hence 16 times the packet count.
    std::vector<const po33_take *> seventeen(17, c.take.get());
    po33_backup *backup = nullptr;
    po33_merge_copy *copies = nullptr;
    size_t count = 0;
    po33_merge_report report{};
    EXPECT_EQ(po33_backup_merge_takes(seventeen.data(), 17, nullptr, &backup, &report, &copies,
                                      &count),
              PO_ERR_INVALID);
    EXPECT_EQ(report.status, PO_ERR_INVALID);
    EXPECT_EQ(po33_backup_merge_takes(seventeen.data(), 16, nullptr, &backup, &report, &copies,
                                      &count),
              PO_OK);
    EXPECT_EQ(count, 16 * po33_backup_packet_count(backup));
    po33_backup_free(backup);
    po33_merge_copies_free(copies, nullptr);
    const po33_take *with_null[] = {c.take.get(), nullptr};
    EXPECT_EQ(po33_backup_merge_takes(with_null, 2, nullptr, &backup, nullptr, nullptr, nullptr),
              PO_ERR_INVALID);
    EXPECT_EQ(po33_backup_merge_takes(seventeen.data(), 0, nullptr, &backup, nullptr, nullptr,
                                      nullptr),
              PO_ERR_INVALID);
    EXPECT_EQ(po33_backup_merge_takes(seventeen.data(), 1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
              PO_ERR_INVALID);
    // Asking for copies without a place for their count is refused. Both pointers were last set by
    // the successful merge, so the null checks below show that refused calls clear their out
    // pointers.
    EXPECT_EQ(po33_backup_merge_takes(seventeen.data(), 1, nullptr, &backup, nullptr, &copies,
                                      nullptr),
              PO_ERR_INVALID);
    EXPECT_EQ(backup, nullptr);
    EXPECT_EQ(copies, nullptr);
}

TEST(Po33Merge, EveryFailedAllocationIsReportedAndReleased) {
    Captured first = capture(body(), damaged_at(1200));
    Captured second = capture(body(), damaged_at(5000));
    const po33_take *takes[] = {first.take.get(), second.take.get()};
    // This allocator lets the merge succeed and counts its requests; the loop below then makes
    // each request fail in turn. That relies on the merge making the same requests for the same
    // takes. The takes were captured with a null allocator, so they are not part of live().
    potest::FailingAllocator counter;
    po33_backup *backup = nullptr;
    po33_merge_copy *copies = nullptr;
    size_t count = 0;
    ASSERT_EQ(po33_backup_merge_takes(takes, 2, counter.get(), &backup, nullptr, &copies, &count),
              PO_OK);
    po33_backup_free(backup);
    // The backup releases through its own allocator, but the copy list must be given the one that
    // made it.
    po33_merge_copies_free(copies, counter.get());
    ASSERT_EQ(counter.live(), 0);
    for (long fail_at = 0; fail_at < counter.requests(); fail_at++) {
        potest::FailingAllocator failing(fail_at);
        EXPECT_EQ(po33_backup_merge_takes(takes, 2, failing.get(), &backup, nullptr, &copies,
                                          &count),
                  PO_ERR_NO_MEMORY)
            << fail_at;
        EXPECT_EQ(failing.live(), 0) << fail_at;
    }
}
