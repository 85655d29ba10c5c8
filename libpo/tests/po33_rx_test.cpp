// The receiver against recordings made by the test transmitter: faithful decoding across
// rates, clocks, levels, noise and cabling, the edge cases of the demodulator, takes, progress
// and failed allocations.
#include "po/po33_rx.h"
#include "po/po_core.h"
#include "po/po_packet.h"
#include "po33_rx_stages.h"
#include "support/failing_allocator.h"
#include "support/po33_transmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using po33test::Recording;
using po33test::TransmitOptions;

namespace {

// Lets unique_ptr release through the library's own free function. unique_ptr skips the deleter
// when it holds null, so a failed decode needs no special case.
struct BackupDeleter {
    void operator()(po33_backup *backup) const { po33_backup_free(backup); }
};
using BackupPtr = std::unique_ptr<po33_backup, BackupDeleter>;
struct TakeDeleter {
    void operator()(po33_take *take) const { po33_take_free(take); }
};
using TakePtr = std::unique_ptr<po33_take, TakeDeleter>;

// The outcome of one decode. The report is kept beside the backup because several tests read it
// after a failure, when there is no backup to look at.
struct Decoded {
    int32_t status;
    po33_decode_report report;
    BackupPtr backup;
};

// Runs the receiver over an interleaved recording: left and right point into the same samples and
// the stride of 2 steps over the other channel. A null options pointer is passed on as it is.
Decoded decode(const Recording &r, const po33_decode_options *options = nullptr) {
    Decoded d{};
    po33_backup *backup = nullptr;
    d.status = po33_decode_f32(r.left(), r.right(), r.frames, 2, options, &backup, r.sample_rate,
                               &d.report);
    // Ownership is taken whatever the status was, so a backup is released even if a test stops at
    // a failed assertion.
    d.backup.reset(backup);
    return d;
}

// Copies the coded bytes out, so the result can be compared after the backup is gone. Callers
// assert a successful decode first, since there is no check for null here.
std::vector<uint8_t> coded_of(const po33_backup *backup) {
    size_t length = 0;
    const uint8_t *coded = po33_backup_coded_body(backup, &length);
    return std::vector<uint8_t>(coded, coded + length);
}

// Starts from the library's defaults and overrides only the two search settings. The values are
// not checked, which lets the argument test pass a mode of 3.
po33_decode_options options_with(uint32_t timing, uint32_t order = PO33_ORDER_AUTO) {
    po33_decode_options o;
    po33_decode_options_init(&o);
    o.timing_mode = timing;
    o.channel_order = order;
    return o;
}

// A body long enough for prefix-frozen timing (more than 8000 symbols with the lead-in).
const std::vector<uint8_t> &long_body() {
    // Built once and shared by the tests. The fixed seed gives the same bytes on each run, and
    // 4500 bytes are 9000 nibbles, so the body alone passes 8000 symbols.
    static const std::vector<uint8_t> body = po33test::random_coded_body(4500, 11);
    return body;
}

const std::vector<uint8_t> &short_body() {
    // 1500 bytes are 3000 nibbles, too few for prefix-frozen timing unless the lead-in is long.
    // Tests that do not need that timing use this body to stay quick.
    static const std::vector<uint8_t> body = po33test::random_coded_body(1500, 5);
    return body;
}

// One row of the decoding test. expected_order is the channel order the report should give: 0 for
// normal cabling and 1 for swapped channels.
struct Condition {
    const char *name;
    TransmitOptions transmit;
    uint32_t timing;
    int32_t expected_order;
};

TransmitOptions at(double rate) {
    TransmitOptions o;
    o.sample_rate = rate;
    return o;
}

// Builds 13 rows: three rates under two timing modes (6), swapped cabling (1), two clock errors
// under two timing modes (4), a quiet recording and a noisy one. Apart from the swapped row, each
// should report order 0.
std::vector<Condition> conditions() {
    std::vector<Condition> list;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (uint32_t timing : {PO33_TIMING_ADAPTIVE, PO33_TIMING_PREFIX_FROZEN})
            list.push_back({"rate", at(rate), timing, 0});
    TransmitOptions swapped = at(48000);
    swapped.swap_channels = true;
    list.push_back({"swapped", swapped, PO33_TIMING_AUTO, 1});
    for (double ppm : {-100.0, 100.0}) {
        TransmitOptions drift = at(44100);
        drift.ppm = ppm;
        list.push_back({"clock", drift, PO33_TIMING_ADAPTIVE, 0});
        list.push_back({"clock", drift, PO33_TIMING_PREFIX_FROZEN, 0});
    }
    TransmitOptions quiet = at(48000);
    // The left channel is four times as loud as the right, and both are far below full scale, so a
    // fixed level threshold or one gain shared by both channels would show up here.
    quiet.left_gain = 0.002;
    quiet.right_gain = 0.0005;
    list.push_back({"quiet and unequal", quiet, PO33_TIMING_AUTO, 0});
    TransmitOptions noisy = at(48000);
    noisy.noise = 0.05;
    noisy.ppm = 60;
    list.push_back({"noisy", noisy, PO33_TIMING_AUTO, 0});
    return list;
}

} // namespace

TEST(Po33Rx, DecodesRecordingsByteForByte) {
    for (const Condition &c : conditions()) {
        SCOPED_TRACE(::testing::Message() << c.name << " at " << c.transmit.sample_rate
                                          << " Hz, " << c.transmit.ppm << " ppm, timing "
                                          << c.timing);
        Recording r = po33test::transmit(long_body(), c.transmit);
        po33_decode_options options = options_with(c.timing);
        Decoded d = decode(r, &options);
        // Must be an assertion and not an expectation: the next line reads the backup, which
        // exists only after a successful decode.
        ASSERT_EQ(d.status, PO_OK);
        EXPECT_EQ(coded_of(d.backup.get()), long_body());
        EXPECT_EQ(d.report.status, PO_OK);
        EXPECT_EQ(d.report.channel_order, c.expected_order);
        // A forced mode must be reported back under its own number, while the automatic choice
        // should settle on 1 for these recordings.
        EXPECT_EQ(d.report.timing, c.timing == PO33_TIMING_AUTO ? 1 : int32_t(c.timing));
        EXPECT_EQ(d.report.body_bytes, long_body().size());
        EXPECT_EQ(d.report.packet_count, po33_backup_packet_count(d.backup.get()));
        EXPECT_GE(d.report.sync_candidates, 1u);
        // The carrier moves with the transmitter's clock. At 100 ppm it is 7812.5 * 1.0001 =
        // 7813.28 Hz, a shift of 0.78 Hz, so the 0.05 Hz tolerance tells a measured carrier from
        // the nominal one.
        double carrier = 7812.5 * (1 + c.transmit.ppm * 1e-6);
        EXPECT_NEAR(d.report.left_carrier, carrier, 0.05);
        EXPECT_NEAR(d.report.right_carrier, carrier, 0.05);
        EXPECT_GT(d.report.left_coherence, c.transmit.noise > 0 ? 0.3 : 0.9);
        EXPECT_GT(d.report.right_coherence, c.transmit.noise > 0 ? 0.3 : 0.9);
        // The active span starts within a block of the first symbol and ends after the last.
        double block = std::floor(0.005 * r.sample_rate);
        // The tolerance is in sample frames. At 44100 Hz a block is floor(220.5) = 220 frames,
        // which allows 440 either way, or about 10 ms.
        EXPECT_NEAR(double(d.report.active_start), r.first_symbol, 2 * block);
        // Two nibbles per body byte, so this index is the end of the body's last nibble. An
        // earlier active end would cut off data.
        EXPECT_GT(double(d.report.active_end), r.nibble_end(2 * long_body().size()));
    }
}

// Swapped cabling must fail when only the normal order may be tried and succeed when only the
// swapped one may. The first half shows that the option really narrows the search and is not just
// a hint.
TEST(Po33Rx, ChannelOrderOptionsRestrictTheSearch) {
    TransmitOptions swapped;
    swapped.swap_channels = true;
    Recording r = po33test::transmit(short_body(), swapped);
    po33_decode_options normal = options_with(PO33_TIMING_AUTO, PO33_ORDER_NORMAL);
    EXPECT_EQ(decode(r, &normal).status, PO_ERR_NOT_FOUND);
    po33_decode_options only_swapped = options_with(PO33_TIMING_AUTO, PO33_ORDER_SWAPPED);
    Decoded d = decode(r, &only_swapped);
    ASSERT_EQ(d.status, PO_OK);
    EXPECT_EQ(d.report.channel_order, 1);
    EXPECT_EQ(coded_of(d.backup.get()), short_body());
}

// Each refusal must leave the backup pointer null and still write its status to the report.
// Missing pointers and a zero stride count as invalid, while numbers outside their limits count as
// range errors.
TEST(Po33Rx, RefusesBadArguments) {
    Recording r = po33test::transmit(short_body());
    po33_backup *backup = nullptr;
    po33_decode_report report{};
    struct Case {
        const char *name;
        const float *left, *right;
        size_t stride;
        double rate;
        po33_decode_options options;
        int32_t expected;
    };
    po33_decode_options defaults = options_with(0);
    po33_decode_options bad_timing = options_with(3);
    po33_decode_options bad_order = options_with(0, 3);
    po33_decode_options negative_length = options_with(0);
    negative_length.max_seconds = -1;
    po33_decode_options nan_length = options_with(0);
    // NaN compares false with everything, so a plain test for a negative limit would let it
    // through. This case needs the check to catch NaN as well.
    nan_length.max_seconds = NAN;
    po33_decode_options bad_threads = options_with(0);
    bad_threads.channel_threads = 3;
    const Case cases[] = {
        {"null left", nullptr, r.right(), 2, 48000, defaults, PO_ERR_INVALID},
        {"null right", r.left(), nullptr, 2, 48000, defaults, PO_ERR_INVALID},
        {"zero stride", r.left(), r.right(), 0, 48000, defaults, PO_ERR_INVALID},
        {"36000 Hz", r.left(), r.right(), 2, 36000, defaults, PO_ERR_RANGE},
        {"above 192 kHz", r.left(), r.right(), 2, 192001, defaults, PO_ERR_RANGE},
        {"timing mode 3", r.left(), r.right(), 2, 48000, bad_timing, PO_ERR_RANGE},
        {"order mode 3", r.left(), r.right(), 2, 48000, bad_order, PO_ERR_RANGE},
        {"negative limit", r.left(), r.right(), 2, 48000, negative_length, PO_ERR_RANGE},
        {"NaN limit", r.left(), r.right(), 2, 48000, nan_length, PO_ERR_RANGE},
        {"threads 3", r.left(), r.right(), 2, 48000, bad_threads, PO_ERR_RANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(po33_decode_f32(c.left, c.right, r.frames, c.stride, &c.options, &backup,
                                  c.rate, &report),
                  c.expected);
        EXPECT_EQ(backup, nullptr);
        EXPECT_EQ(report.status, c.expected);
    }
    // No frames at all is not a bad argument: the pointers and stride are valid, so the answer is
    // that there is no signal.
    EXPECT_EQ(po33_decode_f32(r.left(), r.right(), 0, 2, nullptr, &backup, 48000, &report),
              PO_ERR_NO_SIGNAL);
    // With this stride the index of the last sample, frames times stride, does not fit in size_t.
    // The call has to be refused before any such index is used.
    EXPECT_EQ(po33_decode_f32(r.left(), r.right(), r.frames, SIZE_MAX, nullptr, &backup, 48000,
                              &report),
              PO_ERR_INVALID);
    // Without somewhere to put the backup the call is refused and the report says so.
    report.body_bytes = 99;
    EXPECT_EQ(po33_decode_f32(r.left(), r.right(), r.frames, 2, nullptr, nullptr, 48000, &report),
              PO_ERR_INVALID);
    EXPECT_EQ(report.status, PO_ERR_INVALID);
    // The 99 written before the call must be gone, which shows that a refused call clears the
    // report and does not only set its status.
    EXPECT_EQ(report.body_bytes, 0u);
    // Capturing has the same rule for its take pointer, here with no report to write to either.
    EXPECT_EQ(po33_capture_take_f32(r.left(), r.right(), r.frames, 2, nullptr, nullptr, 48000,
                                    nullptr),
              PO_ERR_INVALID);
}

TEST(Po33Rx, RefusesRecordingsOverTheLengthLimitBeforeReadingThem) {
    // 361 s at 36001 Hz, both channels reading the same silent buffer.
    const double rate = 36001;
    // 361 * 36001 is 12996361 samples. The rate is just above the refused 36000 Hz, which keeps a
    // recording of this length as small as it can be.
    std::vector<float> silence(static_cast<size_t>(361 * rate));
    po33_backup *backup = nullptr;
    // Silence that is actually searched gives PO_ERR_NO_SIGNAL, so PO_ERR_BUDGET shows that the
    // length was judged first.
    EXPECT_EQ(po33_decode_f32(silence.data(), silence.data(), silence.size(), 1, nullptr,
                              &backup, rate, nullptr),
              PO_ERR_BUDGET);
    po33_decode_options shorter = options_with(0);
    // A limit with a fraction must not be rounded up: 360.9 s is about 12992761 frames, some 3600
    // fewer than the buffer holds.
    shorter.max_seconds = 360.9;
    EXPECT_EQ(po33_decode_f32(silence.data(), silence.data(), silence.size(), 1, &shorter,
                              &backup, rate, nullptr),
              PO_ERR_BUDGET);
}

TEST(Po33Rx, SilenceHasNoActiveSpan) {
    std::vector<float> silence(2 * 48000);
    po33_decode_report report{};
    po33_backup *backup = nullptr;
    EXPECT_EQ(po33_decode_f32(silence.data(), silence.data() + 1, 48000, 2, nullptr, &backup,
                              48000, &report),
              PO_ERR_NO_SIGNAL);
    EXPECT_EQ(report.active_end, 0u);
    uint64_t start = 1, end = 1;
    EXPECT_EQ(po33_rx_active_span_progress(silence.data(), 48000, 2, 48000, nullptr, nullptr,
                                           &start, &end),
              PO_ERR_NO_SIGNAL);
    // At 48000 Hz a 5 ms block is 240 frames, so 239 frames do not fill even one and there is
    // nothing to measure.
    EXPECT_EQ(po33_rx_active_span_progress(silence.data(), 239, 2, 48000, nullptr, nullptr,
                                           &start, &end),
              PO_ERR_NO_SIGNAL);
}

TEST(Po33Rx, ShortRecordingsDecodeOnlyAdaptively) {
    TransmitOptions few;
    // 200 lead-in symbols and 3000 body nibbles stay well under the 8000 that prefix-frozen timing
    // needs. Forcing that mode fails, while the automatic choice still decodes and reports timing
    // 1.
    few.lead_in_symbols = 200;
    Recording r = po33test::transmit(short_body(), few); // about 3300 symbols
    po33_decode_options frozen = options_with(PO33_TIMING_PREFIX_FROZEN);
    EXPECT_EQ(decode(r, &frozen).status, PO_ERR_NO_SIGNAL);
    Decoded automatic = decode(r);
    ASSERT_EQ(automatic.status, PO_OK);
    EXPECT_EQ(automatic.report.timing, 1);
    EXPECT_EQ(coded_of(automatic.backup.get()), short_body());
}

// The lead-in of 33000 symbols puts the start packet past the default scan limit, so no candidate
// is even seen. Raising the limit to 40000 decodes the same recording, which shows that the limit
// alone caused the failure.
TEST(Po33Rx, StartPacketBeyondTheScanLimitIsNotFound) {
    TransmitOptions late;
    late.lead_in_symbols = 33000;
    Recording r = po33test::transmit(short_body(), late);
    po33_decode_options adaptive = options_with(PO33_TIMING_ADAPTIVE);
    Decoded d = decode(r, &adaptive);
    EXPECT_EQ(d.status, PO_ERR_NOT_FOUND);
    EXPECT_EQ(d.report.sync_candidates, 0u);
    adaptive.max_scan_nibbles = 40000;
    d = decode(r, &adaptive);
    ASSERT_EQ(d.status, PO_OK);
    EXPECT_EQ(coded_of(d.backup.get()), short_body());
    EXPECT_GT(d.report.frame_start, 32000u);
}

// Bytes 700 to 702 are damaged. Decoding then yields only an error, whereas capturing returns the
// same error together with a take of the raw coded stream, so the part before the damage can still
// be used.
TEST(Po33Rx, DamagedRecordingGivesATakeThatStopsCheckingAtTheDamage) {
    TransmitOptions damaged;
    damaged.damage_byte = 700;
    damaged.damage_bytes = 3;
    Recording r = po33test::transmit(short_body(), damaged);
    po33_backup *backup = nullptr;
    EXPECT_EQ(po33_decode_f32(r.left(), r.right(), r.frames, 2, nullptr, &backup, r.sample_rate,
                              nullptr),
              PO_ERR_NOT_FOUND);
    po33_take *raw_take = nullptr;
    po33_decode_report report{};
    EXPECT_EQ(po33_capture_take_f32(r.left(), r.right(), r.frames, 2, nullptr, &raw_take,
                                    r.sample_rate, &report),
              PO_ERR_NOT_FOUND);
    // Owned before the assertion that follows, so the take is released on each way out of the
    // test.
    TakePtr take(raw_take);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(report.body_bytes, 0u);
    EXPECT_EQ(report.timing, 1);
    size_t length = 0;
    const uint8_t *coded = po33_take_coded(take.get(), &length);
    // The comparison below reads 700 bytes through a bare pointer, so the length has to be
    // established first.
    ASSERT_GE(length, short_body().size());
    // The stream is the recording's from the start packet on: intact before the damage.
    EXPECT_TRUE(std::equal(coded, coded + 700, short_body().begin()));
    po_body_report walk{};
    // Parses the captured bytes again on their own. The walk must fail its check and agree with
    // the capture's report on how many packets came before the failure.
    EXPECT_EQ(po_body_parse(PO_DEVICE_PO33, coded, length, nullptr, 0, nullptr, nullptr, &walk),
              PO_ERR_CHECK);
    EXPECT_EQ(walk.packet_count, report.packet_count);
    EXPECT_LE(walk.failing_offset, 700u);
    // Together with the line above this bounds the failing offset to 441 to 700: the walk has to
    // stop at the packet holding the damage, not at an earlier or later one.
    EXPECT_GT(walk.failing_offset + 260, 700u);
}

TEST(Po33Rx, UndamagedCaptureParsesAndPlacesItsNibbles) {
    Recording r = po33test::transmit(short_body());
    po33_take *raw_take = nullptr;
    po33_decode_report report{};
    ASSERT_EQ(po33_capture_take_f32(r.left(), r.right(), r.frames, 2, nullptr, &raw_take,
                                    r.sample_rate, &report),
              PO_OK);
    TakePtr take(raw_take);
    EXPECT_EQ(report.body_bytes, short_body().size());
    // Compares nibble boundaries with the transmitter's own positions, to within one sample frame.
    // Index 0 is the start of the stream and 3000, twice the 1500 bytes, is the end of the last
    // body nibble.
    for (uint64_t n : {0ull, 1ull, 1000ull, 2ull * short_body().size()})
        EXPECT_NEAR(po33_take_nibble_frame(take.get(), n), r.nibble_end(n), 1.0) << n;
    size_t length = 0;
    po33_take_coded(take.get(), &length);
    // A stream of length bytes has boundaries 0 to 2 * length, so this index is the first one
    // outside and gives -1.
    EXPECT_EQ(po33_take_nibble_frame(take.get(), 2 * length + 1), -1);
    EXPECT_EQ(po33_take_nibble_frame(nullptr, 0), -1);
    EXPECT_EQ(po33_take_coded(nullptr, &length), nullptr);
    // The length still held the earlier capture's value, so zero shows that a null take overwrites
    // it.
    EXPECT_EQ(length, 0u);
}

TEST(Po33Rx, OneOrTwoThreadsGiveTheSameResult) {
    TransmitOptions noisy;
    noisy.noise = 0.04;
    // A long silence after the signal spreads the active-span search over several chunks, so
    // that two threads share that stage too.
    noisy.silence_after = 12;
    Recording r = po33test::transmit(long_body(), noisy);
    po33_decode_options one = options_with(PO33_TIMING_AUTO);
    one.channel_threads = PO33_THREADS_ONE;
    po33_decode_options two = one;
    two.channel_threads = PO33_THREADS_TWO;
    Decoded a = decode(r, &one), b = decode(r, &two);
    ASSERT_EQ(a.status, PO_OK);
    ASSERT_EQ(b.status, PO_OK);
    EXPECT_EQ(coded_of(a.backup.get()), coded_of(b.backup.get()));
    // These are doubles compared for exact equality. Two threads must therefore do the same
    // arithmetic in the same order as one; a sum split differently between threads could change
    // the last bits and fail here.
    EXPECT_EQ(a.report.left_coherence, b.report.left_coherence);
    EXPECT_EQ(a.report.right_coherence, b.report.right_coherence);
    EXPECT_EQ(a.report.left_carrier, b.report.left_carrier);
    EXPECT_EQ(a.report.right_carrier, b.report.right_carrier);
    EXPECT_EQ(a.report.active_start, b.report.active_start);
    EXPECT_EQ(a.report.active_end, b.report.active_end);

    // A cancellation in the shared active-span stage ends the decode and its helper.
    struct Canceller {
        int calls = 0;
        static int32_t at_first(const po33_rx_progress_info *, void *user) {
            static_cast<Canceller *>(user)->calls++;
            return 1;
        }
    } canceller;
    two.progress = Canceller::at_first;
    two.progress_user = &canceller;
    EXPECT_EQ(decode(r, &two).status, PO_ERR_CANCELLED);
    // Exactly one call: once a callback has asked to stop, neither the decode nor its helper
    // thread may report again.
    EXPECT_EQ(canceller.calls, 1);
}

namespace {

// Records the reports and can cancel at a chosen one. cancel_at counts from 0: the report is
// stored first, so with cancel_at 0 the size is already 1 and the first call returns 1. The
// default SIZE_MAX is not reached. There is no lock, so reports must arrive one at a time even
// with two threads.
struct ProgressLog {
    std::vector<po33_rx_progress_info> calls;
    size_t cancel_at = SIZE_MAX;
    static int32_t record(const po33_rx_progress_info *info, void *user) {
        auto *log = static_cast<ProgressLog *>(user);
        log->calls.push_back(*info);
        return log->calls.size() > log->cancel_at ? 1 : 0;
    }
};

} // namespace

TEST(Po33Rx, ProgressRisesWithinEveryStageAndCanCancel) {
    Recording r = po33test::transmit(short_body());
    for (uint32_t threads : {PO33_THREADS_ONE, PO33_THREADS_TWO}) {
        SCOPED_TRACE(threads);
        ProgressLog log;
        po33_decode_options options = options_with(PO33_TIMING_AUTO);
        options.channel_threads = threads;
        options.progress = ProgressLog::record;
        options.progress_user = &log;
        ASSERT_EQ(decode(r, &options).status, PO_OK);
        ASSERT_FALSE(log.calls.empty());
        int stages_seen[4] = {};
        for (size_t i = 0; i < log.calls.size(); i++) {
            const po33_rx_progress_info &c = log.calls[i];
            ASSERT_GE(c.stage, 0);
            ASSERT_LE(c.stage, 3);
            stages_seen[c.stage] = 1;
            EXPECT_GE(c.fraction, 0.0);
            EXPECT_LE(c.fraction, 1.0);
            // Fractions are compared only between neighbours of the same stage and index, because
            // a new stage or a new pass may start again from 0.
            if (i > 0 && log.calls[i - 1].stage == c.stage && log.calls[i - 1].index == c.index) {
                EXPECT_GE(c.fraction, log.calls[i - 1].fraction);
            }
        }
        // The entries are flags, not counts, so a sum of 4 means that each stage reported at least
        // once.
        EXPECT_EQ(stages_seen[0] + stages_seen[1] + stages_seen[2] + stages_seen[3], 4);
        EXPECT_EQ(log.calls.back().stage, PO33_STAGE_BODY_PARSE);
        EXPECT_EQ(log.calls.back().fraction, 1.0);
        // The last packet count is the body's.
        EXPECT_GT(log.calls.back().packets, 2u);

        // Cancelling at any report ends the decode at once.
        for (size_t at : {size_t(0), log.calls.size() / 3, log.calls.size() / 2}) {
            ProgressLog cancel;
            cancel.cancel_at = at;
            // Redirects the reports to a fresh log, leaving the full one intact. The positions to
            // cancel at were worked out from that full log before the loop began.
            options.progress_user = &cancel;
            EXPECT_EQ(decode(r, &options).status, PO_ERR_CANCELLED) << at;
            // Cancelling at index n leaves n + 1 recorded calls, so even one further report after
            // the cancellation would fail here.
            EXPECT_EQ(cancel.calls.size(), at + 1);
        }
    }
}

// Eight reports go in and five come out. Skipped ones also return PO_OK, so the caller can't tell
// them apart and need not care.
TEST(Po33RxProgress, SkipsSmallStepsAndResumesAStage) {
    ProgressLog log;
    po33_rx_progress_tracker t;
    po33_rx_progress_init(&t, ProgressLog::record, &log);
    po33_rx_progress_stage(&t, 1, 1, 2);
    EXPECT_EQ(po33_rx_progress(&t, 0.0, 0), PO_OK);   // first report of the stage always goes
    EXPECT_EQ(po33_rx_progress(&t, 0.005, 0), PO_OK); // too small a step
    EXPECT_EQ(po33_rx_progress(&t, 0.5, 0), PO_OK);
    EXPECT_EQ(po33_rx_progress(&t, 0.2, 0), PO_OK);   // clamped to 0.5: skipped
    po33_rx_progress_stage(&t, 1, 1, 2);              // resumed, not reset
    EXPECT_EQ(po33_rx_progress(&t, 0.3, 0), PO_OK);   // still 0.5: skipped
    EXPECT_EQ(po33_rx_progress(&t, 0.995, 0), PO_OK);
    // The step from 0.995 to 1 is 0.005, the same size as the one skipped earlier, so only the
    // rule for a finished stage lets it through.
    EXPECT_EQ(po33_rx_progress(&t, 2.0, 0), PO_OK);   // clamped to 1, which always goes
    po33_rx_progress_stage(&t, 1, 2, 2);              // a new pass starts from 0
    EXPECT_EQ(po33_rx_progress(&t, 0.001, 0), PO_OK);
    std::vector<double> fractions;
    for (const auto &c : log.calls) fractions.push_back(c.fraction);
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 0.5, 0.995, 1.0, 0.001}));
    EXPECT_EQ(log.calls.back().index, 2u);
    // Code that has no tracker may report progress all the same and simply carries on.
    EXPECT_EQ(po33_rx_progress(nullptr, 0.5, 0), PO_OK);
}

// A first run counts the allocations, then one run for each of them makes that request fail. This
// relies on the decode making the same requests each time: if a run made fewer, the failure would
// not be reached and the decode would succeed.
TEST(Po33Rx, EveryFailedAllocationIsReportedAndReleased) {
    TransmitOptions few;
    few.lead_in_symbols = 200;
    Recording r = po33test::transmit(short_body(), few);
    potest::FailingAllocator counter;
    po33_decode_options options = options_with(PO33_TIMING_AUTO);
    options.allocator = counter.get();
    ASSERT_EQ(decode(r, &options).status, PO_OK);
    // The decoded result was a temporary and is already destroyed, so a count of zero covers the
    // backup's memory as well as the receiver's working memory.
    ASSERT_EQ(counter.live(), 0);
    const long requests = counter.requests();
    // Guards the loop below against proving nothing, as it would if the receiver hardly used the
    // allocator it was given.
    ASSERT_GT(requests, 10);
    for (long fail_at = 0; fail_at < requests; fail_at++) {
        potest::FailingAllocator failing(fail_at);
        options.allocator = failing.get();
        Decoded d = decode(r, &options);
        // The backup has to go before live() is read, or its memory would be counted as a leak.
        d.backup.reset();
        // Each failure must come back as PO_ERR_NO_MEMORY. A receiver that took a failed
        // allocation for a failed attempt and went on to another one would return something else.
        EXPECT_EQ(d.status, PO_ERR_NO_MEMORY) << fail_at;
        EXPECT_EQ(failing.live(), 0) << fail_at;
    }
}
