// The receiver against recordings made by the test transmitter.
#include "po/po33_rx.h"
#include "po/po_core.h"
#include "support/po33_transmitter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using po33test::Recording;
using po33test::TransmitOptions;

namespace {

struct BackupDeleter {
    void operator()(po33_backup *backup) const { po33_backup_free(backup); }
};
using BackupPtr = std::unique_ptr<po33_backup, BackupDeleter>;

struct Decoded {
    int32_t status;
    po33_decode_report report;
    BackupPtr backup;
};

Decoded decode(const Recording &r, const po33_decode_options *options = nullptr) {
    Decoded d{};
    po33_backup *backup = nullptr;
    d.status = po33_decode_f32(r.left(), r.right(), r.frames, 2, options, &backup, r.sample_rate,
                               &d.report);
    d.backup.reset(backup);
    return d;
}

std::vector<uint8_t> coded_of(const po33_backup *backup) {
    size_t length = 0;
    const uint8_t *coded = po33_backup_coded_body(backup, &length);
    return std::vector<uint8_t>(coded, coded + length);
}

} // namespace

TEST(Po33Rx, DecodesACleanRecording) {
    std::vector<uint8_t> body = po33test::random_coded_body(3000, 7);
    Recording r = po33test::transmit(body);
    Decoded d = decode(r);
    ASSERT_EQ(d.status, PO_OK);
    EXPECT_EQ(coded_of(d.backup.get()), body);
    EXPECT_EQ(d.report.timing, 1);
    EXPECT_EQ(d.report.channel_order, 0);
    EXPECT_NEAR(d.report.left_carrier, 7812.5, 0.05);
}
