// Progress of the decode commands: tied to the request that asked for it, never going back, at
// most ten updates a second, and nothing at all where no one listens.
#include "po33/progress.h"
#include "support/command_harness.h"
#include "support/po33_transmitter.h"
#include "support/wav_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

using namespace voltane::po33;
using po33cmdtest::CommandHarness;
using ojson = nlohmann::ordered_json;

namespace {

using Time = std::chrono::steady_clock::time_point;

// Gathers what a reporter posts. The lock lets add be called from another thread while a test
// holds the list; tests that drive the reporter themselves read the list without it.
struct Collected {
    std::mutex mutex;
    std::vector<ojson> events;
    void add(const std::string &name, ojson payload) {
        std::lock_guard lock(mutex);
        EXPECT_EQ(name, "po33-progress");
        events.push_back(std::move(payload));
    }
};

// A null id leaves the header out altogether, which is how a request asks for no progress.
voltane::commands::Request request_with(const char *id) {
    voltane::commands::Request request;
    if (id != nullptr) request.set_header("po33-progress", id);
    return request;
}

} // namespace

// Five reports go in and three events come out: one is dropped for coming too soon, one for going
// back.
TEST(Po33Progress, SendsTheFirstUpdateAtOnceThenAtMostTenASecondNeverGoingBack) {
    Collected collected;
    ProgressEvents events;
    events.connect([&](const std::string &name, ojson payload) { collected.add(name, std::move(payload)); });
    // The reporter reads this variable as its clock, so the test moves time by hand and needs no
    // sleeping.
    Time now{};
    ProgressReporter reporter(request_with("p-1"), &events, 0.9, [&] { return now; });

    reporter.report(Stage::reading, 0);
    now += std::chrono::milliseconds(50);
    reporter.report(Stage::demodulating, 0.5); // too soon after the first
    now += std::chrono::milliseconds(60);
    // 110 ms after the update that was sent, but only 60 ms after the one that was dropped. It
    // goes out, so the interval runs from the last update sent, not the last one tried.
    reporter.report(Stage::demodulating, 0.5);
    now += std::chrono::milliseconds(200);
    reporter.report(Stage::finding, 0); // earlier in the command: not sent backwards
    now += std::chrono::milliseconds(200);
    reporter.report(Stage::merging, 0.5);

    ASSERT_EQ(collected.events.size(), 3u);
    EXPECT_EQ(collected.events[0], (ojson{{"request", "p-1"}, {"stage", "reading"}, {"fraction", 0.0}}));
    EXPECT_EQ(collected.events[1]["stage"], "demodulating");
    // Demodulating spans 0.05..0.85 of the decoder, which runs from 0.05 to 0.9 of the command.
    EXPECT_NEAR(collected.events[1]["fraction"].get<double>(), 0.05 + 0.85 * 0.45, 1e-9);
    EXPECT_EQ(collected.events[2]["stage"], "merging");
    // Merging takes what the decoder leaves, 0.9 to 1.0, so its half is 0.95.
    EXPECT_NEAR(collected.events[2]["fraction"].get<double>(), 0.95, 1e-9);
}

// Drives the reporter through the decoder's own callback, where passes are numbered across all
// attempts and have to be mapped back to one attempt.
TEST(Po33Progress, ReadsEachTimingAttemptAsTheWholeDemodulationAndHoldsTheBarThroughARetry) {
    Collected collected;
    ProgressEvents events;
    events.connect([&](const std::string &name, ojson payload) { collected.add(name, std::move(payload)); });
    Time now{};
    // With 1.0 the decoder's share runs to the end of the command and no merging follows it.
    ProgressReporter reporter(request_with("p-4"), &events, 1.0, [&] { return now; });
    po33_decode_options options{};
    // Puts the callback and its user pointer into the options, as a decode would receive them.
    reporter.attach(options);
    ASSERT_NE(options.progress, nullptr);
    auto tell = [&](std::int32_t stage, std::uint64_t index, std::uint64_t total, double fraction) {
        // 150 ms is more than the tenth of a second between updates, so an event that is missing
        // below was held back for its fraction and not for its timing.
        now += std::chrono::milliseconds(150);
        const po33_rx_progress_info info{stage, index, total, fraction, 0};
        EXPECT_EQ(options.progress(&info, options.progress_user), 0);
    };
    // Two timing attempts of two passes each are announced; the first attempt succeeds.
    tell(PO33_STAGE_DEMODULATION, 1, 4, 1.0);  // left done: half the stage
    tell(PO33_STAGE_DEMODULATION, 2, 4, 0.5);  // right half done
    // Pass 3 is the first of the second attempt: (0 + 0.2) / 2 = 0.1 of the stage, below the 0.75
    // already shown.
    tell(PO33_STAGE_DEMODULATION, 3, 4, 0.2);  // a retry starts over: held
    tell(PO33_STAGE_START_SCAN, 2, 2, 0.5);    // the second attempt's scan: half the stage
    tell(PO33_STAGE_BODY_PARSE, 3, 0, 1.0);

    std::vector<double> fractions;
    for (const auto &event : collected.events) fractions.push_back(event["fraction"].get<double>());
    // Maps a fraction of the decoder to one of the command, whose first 0.05 goes to reading.
    const auto overall = [](double decoder) { return 0.05 + 0.95 * decoder; };
    // Five calls give four events, the retry being the one held.
    ASSERT_EQ(fractions.size(), 4u);
    EXPECT_NEAR(fractions[0], overall(0.05 + 0.8 * 0.5), 1e-9);
    EXPECT_NEAR(fractions[1], overall(0.05 + 0.8 * 0.75), 1e-9);
    // The start scan covers 0.85 to 0.92 of the decoder; scan 2 of 2 at its half counts as half of
    // that, not as three quarters.
    EXPECT_NEAR(fractions[2], overall(0.85 + 0.07 * 0.5), 1e-9);
    EXPECT_NEAR(fractions[3], 1.0, 1e-9);
}

// The first two reporters have a listener and lack a usable id; the last two have an id and lack a
// listener. Each must do nothing without failing.
TEST(Po33Progress, StaysSilentWithoutTheHeaderOrAnyoneToPostTo) {
    Collected collected;
    ProgressEvents connected;
    connected.connect([&](const std::string &name, ojson payload) { collected.add(name, std::move(payload)); });
    ProgressReporter(request_with(nullptr), &connected).report(Stage::reading, 0);
    // An id with a control character in it counts as no header at all.
    ProgressReporter(request_with("bad\x01id"), &connected).report(Stage::reading, 0);
    ProgressEvents unconnected;
    ProgressReporter(request_with("p-2"), &unconnected).report(Stage::reading, 0);
    ProgressReporter(request_with("p-3"), nullptr).report(Stage::reading, 0);
    EXPECT_TRUE(collected.events.empty());
}

TEST(Po33Progress, FollowsARealDecodeFromReadingToParsing) {
    CommandHarness harness;
    Collected collected;
    // These are the events the commands themselves post to, so the listener must be connected
    // before the command runs.
    auto *events = harness.state().find<ProgressEvents>();
    ASSERT_NE(events, nullptr);
    events->connect([&](const std::string &name, ojson payload) { collected.add(name, std::move(payload)); });
    auto wav = po33cmdtest::wav_of_recording(po33test::transmit(po33test::random_coded_body(30000, 5)));

    auto response = harness.raw("po33_decode_wav", wav, {{"po33-progress", "req-7"}});
    ASSERT_TRUE(po33cmdtest::error_of(response).empty()) << po33cmdtest::error_of(response).dump();

    // The list is read under the same lock that add takes.
    std::lock_guard lock(collected.mutex);
    ASSERT_GE(collected.events.size(), 3u);
    EXPECT_EQ(collected.events.front()["stage"], "reading");
    // Starts below zero so that a first fraction of 0 passes. Equal neighbours are allowed; only a
    // step back fails.
    double last = -1;
    std::vector<std::string> stages;
    for (const auto &event : collected.events) {
        EXPECT_EQ(event["request"], "req-7");
        EXPECT_GE(event["fraction"].get<double>(), last);
        last = event["fraction"].get<double>();
        stages.push_back(event["stage"].get<std::string>());
    }
    // The real clock runs here and updates are limited in rate, so short stages may leave no
    // event. Besides the first stage, just the demodulation is required.
    EXPECT_NE(std::find(stages.begin(), stages.end(), "demodulating"), stages.end());
    EXPECT_LE(last, 1.0);
}
