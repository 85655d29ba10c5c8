/*
 * Runs the audio-in commands end to end against GStreamer test sources in place of real inputs. A
 * fixture test registers its inputs with use, sends ops through call and, where it needs recorded
 * audio, waits for posted events; stop_and_read then fetches the take and expect_unbroken_sine
 * compares it with the computed wave. The tests cover a take that fills up, one stopped by hand,
 * one whose input ends, refused starts, reading and measuring a kept take, and a machine without
 * capture.
 */
#include "audio_io/audio_in_commands.h"
#include "audio_io/level_meter.h"

#include "support/command_runner.h"
#include "support/event_log.h"
#include "support/test_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

using namespace voltane::audio_io;
using namespace voltane::audio_io::testing;
using voltane::commands::FramedAnswer;
using voltane::commands::JsonError;
using voltane::commands::Response;
using voltane::shell::testing::CommandRunner;
using voltane::shell::testing::json_of;
using voltane::shell::testing::text_error_of;
using nlohmann::ordered_json;

namespace {

constexpr int kRate = 48000;
constexpr double kFrequency = 441.0;
constexpr float kVolume = 0.5f;

// A live sine at half scale, in blocks of 10 ms, the way a sound card delivers.
std::string live_sine(const std::string &extra = "") {
    return "audiotestsrc is-live=true wave=sine freq=441 volume=0.5 samplesperbuffer=480 " + extra;
}

class AudioInCommands : public ::testing::Test {
  protected:
    void SetUp() override { init_gstreamer(); }

    // Has to come before the first call, as it puts the ops into the table.
    void use(std::vector<std::pair<std::string, TestInput>> inputs) {
        register_audio_in_commands(run.table, run.state, std::make_shared<TestInputs>(std::move(inputs)), "",
                                   events.poster());
    }

    Response call(const std::string &op, const ordered_json &args) {
        return run.json("plugin:audio-in|" + op, args.dump());
    }

    // Stops the take, checks the answer is the take's header alone, and reads back all it kept.
    FramedAnswer stop_and_read(const ordered_json &take) {
        // Stop comes first: it ends the recording, so the read sees a take that no longer grows.
        const ordered_json stopped = json_of(call("stop", {{"takeId", take}}));
        const Response read = call("read", {{"takeId", take}});
        const auto *answer = std::get_if<FramedAnswer>(&read);
        // ASSERT macros return without a value and so cannot be used in a function with a result;
        // the failure is added by hand.
        if (answer == nullptr) {
            ADD_FAILURE() << json_of(read);
            return {};
        }
        EXPECT_EQ(stopped, answer->header);
        return *answer;
    }

    EventLog events;
    CommandRunner run;
};

std::vector<float> samples_of(const FramedAnswer &answer) {
    // The body is raw bytes that must hold whole floats; memcpy reads them without relying on
    // their alignment.
    std::vector<float> samples(answer.body.size() / sizeof(float));
    std::memcpy(samples.data(), answer.body.data(), answer.body.size());
    return samples;
}

// Checks that `samples` are the test sine from its first frame on, every channel alike: no
// frame lost, repeated or moved. The test source steps its phase before it reads the sine, so
// its frame n holds sin((n + 1)·step).
void expect_unbroken_sine(const std::vector<float> &samples, int channels) {
    const std::size_t frames = samples.size() / channels;
    std::size_t wrong = 0;
    for (std::size_t n = 0; n < frames; n++) {
        const double expected = kVolume * std::sin(2 * std::numbers::pi * kFrequency * double(n + 1) / kRate);
        // wrong++ runs only for a sample that is off, so the first five are printed and the rest
        // only counted.
        for (int c = 0; c < channels; c++)
            if (std::fabs(samples[n * channels + c] - expected) > 1e-4 && wrong++ < 5)
                ADD_FAILURE() << "frame " << n << " channel " << c << ": " << samples[n * channels + c]
                              << " instead of " << expected;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(AudioInCommands, CollectsExactlyMaxFramesOfTheInputAndSaysItIsFull) {
    use({{"sine", {live_sine(), kRate}}});
    const std::uint64_t max_frames = 3 * 4800 + 123; // not a whole number of blocks
    EXPECT_EQ(json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", max_frames}})),
              ordered_json::parse(R"({"takeId": 1, "sampleRate": 48000, "channels": 1, "inputName": "Test sine"})"));
    // The sine never ends by itself, so the cap must stop the take: 30 blocks make 14400 frames
    // and the 31st is cut after 123.
    auto ended = events.wait_for("audio-in-ended", [](const ordered_json &) { return true; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->payload["takeId"], 1);
    EXPECT_EQ(ended->payload["reason"], "full");

    const FramedAnswer answer = stop_and_read(1);
    EXPECT_EQ(answer.header, ordered_json::parse(R"({"sampleRate": 48000, "channels": 1, "frames": 14523})"));
    const auto samples = samples_of(answer);
    EXPECT_EQ(samples.size(), max_frames);
    expect_unbroken_sine(samples, 1);
    // The first stop was accepted although the take had already ended by itself; the second finds
    // nothing to stop.
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", 1}})), "not recording");
}

TEST_F(AudioInCommands, AStereoTakeReportsLevelsAndHandsOverWhatCameWhenStopped) {
    // Both inputs deliver the same sine, so only inputName tells which one was opened. The wanted
    // one stands second.
    use({{"other", {live_sine(), kRate}}, {"sine", {live_sine(), kRate}}});
    const auto started = json_of(call("start", {{"deviceId", "sine"}, {"channels", 2}, {"maxFrames", 10 * kRate}}));
    EXPECT_EQ(started["inputName"], "Test sine");
    EXPECT_EQ(started["channels"], 2);
    const auto take = started["takeId"];
    // 9600 frames are 200 ms, enough for several reports before the take is stopped.
    auto later = events.wait_for("audio-in-level", [](const ordered_json &event) { return event["frames"] >= 9600; });
    ASSERT_TRUE(later);

    // Neither of these refusals may disturb the running take, whose samples are checked
    // afterwards.
    EXPECT_EQ(text_error_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", 100}})),
              "already recording");
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", take.get<int>() + 1}})), "not recording");

    const FramedAnswer answer = stop_and_read(take);
    EXPECT_EQ(answer.header["channels"], 2);
    EXPECT_GE(answer.header["frames"].get<std::uint64_t>(), 9600u);
    expect_unbroken_sine(samples_of(answer), 2);

    // Every report carries both channels at the sine's level, and reports come about every
    // 20 ms of audio (one 10 ms block more at most), in order.
    const float level = level_from_peak(kVolume);
    // Starts at 0 so that the first report's distance is checked too.
    std::uint64_t previous = 0;
    for (const auto &report : events.named("audio-in-level")) {
        EXPECT_EQ(report.payload["takeId"], take);
        EXPECT_NEAR(report.payload["levels"][0].get<float>(), level, 1e-3);
        EXPECT_NEAR(report.payload["levels"][1].get<float>(), level, 1e-3);
        const auto frames = report.payload["frames"].get<std::uint64_t>();
        // The subtraction is unsigned: a count that fell would wrap to a huge distance, pass this
        // check and fail the next.
        EXPECT_GE(frames - previous, 960u);
        EXPECT_LE(frames - previous, 960u + 480u);
        previous = frames;
    }
    // A take ended by stop posts no audio-in-ended.
    EXPECT_TRUE(events.named("audio-in-ended").empty());

    // Released: a new take starts, with the next id.
    EXPECT_EQ(json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", 100}}))["takeId"],
              take.get<int>() + 1);
}

TEST_F(AudioInCommands, AnInputThatEndsStopsTheTakeAndKeepsWhatItRecorded) {
    use({{"short", {live_sine("num-buffers=5"), kRate}}});
    // Five blocks are 2400 frames, well under the cap of 48000, so the end of the input stops this
    // take and not the cap.
    const auto take = json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", kRate}}))["takeId"];
    auto ended = events.wait_for("audio-in-ended", [](const ordered_json &) { return true; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->payload["reason"], "lost");
    const FramedAnswer answer = stop_and_read(take);
    EXPECT_EQ(answer.header["frames"], 5 * 480);
    expect_unbroken_sine(samples_of(answer), 1);
}

TEST_F(AudioInCommands, InputsThatCannotRecordAnswerWithACodeAndAbortReleasesATake) {
    // The input runs at 44100 Hz but claims 48000: never resampled, so the format is refused.
    use({{"sine", {live_sine()}}, {"wrong-rate", {live_sine("! capsfilter caps=audio/x-raw,rate=44100"), kRate}}});
    const Response refused = call("start", {{"deviceId", "wrong-rate"}, {"channels", 1}, {"maxFrames", 100}});
    const auto *error = std::get_if<JsonError>(&refused);
    ASSERT_NE(error, nullptr) << json_of(refused);
    EXPECT_EQ(error->value["code"], "format");
    // The wording is left open; the code is what has to match.
    EXPECT_FALSE(error->value["message"].get<std::string>().empty());

    const Response missing = call("start", {{"deviceId", "unplugged"}, {"channels", 1}, {"maxFrames", 100}});
    ASSERT_NE(std::get_if<JsonError>(&missing), nullptr);
    EXPECT_EQ(std::get<JsonError>(missing).value["code"], "no-input");

    EXPECT_EQ(text_error_of(call("start", {{"deviceId", nullptr}, {"channels", 3}, {"maxFrames", 100}})),
              "`channels` must be 1 or 2");

    // Only one take runs at a time, so this start also shows that the refused ones left none
    // behind.
    const auto take = json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", kRate}}))["takeId"];
    EXPECT_EQ(json_of(call("abort", {{"takeId", take}})), nullptr);
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", take}})), "not recording");
    // abort answers null for a take that is already gone, unlike stop.
    EXPECT_EQ(json_of(call("abort", {{"takeId", take}})), nullptr);
}

TEST_F(AudioInCommands, AStoppedTakeIsKeptForReadingAndMeasuringUntilAborted) {
    // Ten blocks give 4800 frames, which the spans below count on.
    use({{"short", {live_sine("num-buffers=10"), kRate}}});
    const auto take = json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", kRate}}))["takeId"];
    ASSERT_TRUE(events.wait_for("audio-in-ended", [](const ordered_json &) { return true; }));
    EXPECT_EQ(json_of(call("stop", {{"takeId", take}})),
              ordered_json::parse(R"({"sampleRate": 48000, "channels": 1, "frames": 4800})"));
    // A second stop is refused, yet the reads below still find the take.
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", take}})), "not recording");

    // A part of it: the same frames as in the whole take.
    const Response whole = call("read", {{"takeId", take}});
    // end is exclusive: 1000 to 1500 is 500 frames.
    const Response part = call("read", {{"takeId", take}, {"start", 1000}, {"end", 1500}});
    ASSERT_NE(std::get_if<FramedAnswer>(&part), nullptr) << json_of(part);
    EXPECT_EQ(std::get<FramedAnswer>(part).header["frames"], 500);
    const auto all = samples_of(std::get<FramedAnswer>(whole));
    EXPECT_EQ(samples_of(std::get<FramedAnswer>(part)), std::vector<float>(all.begin() + 1000, all.begin() + 1500));

    // Within frames 100..4700 of the sine, the first and last frame at 0.4 or more, and its peak.
    std::optional<std::size_t> first, last;
    float peak = 0;
    for (std::size_t n = 100; n < 4700; n++) {
        peak = std::max(peak, std::fabs(all[n]));
        if (std::fabs(all[n]) < 0.4f)
            continue;
        // value_or keeps the earliest loud frame, while last is overwritten up to the latest.
        first = first.value_or(n);
        last = n;
    }
    // first and last are set together, so this check covers both dereferences below.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(json_of(call("measure", {{"takeId", take}, {"start", 100}, {"end", 4700}, {"threshold", 0.4}})),
              (ordered_json{{"loudFirst", *first}, {"loudLast", *last}, {"peak", peak}}));
    // The sine peaks at 0.5, so nothing reaches 0.6 and loudFirst is null.
    EXPECT_EQ(json_of(call("measure", {{"takeId", take}, {"start", 0}, {"end", 4800}, {"threshold", 0.6}}))["loudFirst"],
              nullptr);
    // One frame past the end is refused, not cut to fit.
    EXPECT_EQ(text_error_of(call("read", {{"takeId", take}, {"start", 10}, {"end", 4801}})),
              "frames 10-4801 lie outside audio take 1, which holds 4800 frames");
    EXPECT_EQ(text_error_of(call("read", {{"takeId", take}, {"start", 10}})), "give both `start` and `end`, or neither");

    // abort also discards a take that was stopped and kept.
    EXPECT_EQ(json_of(call("abort", {{"takeId", take}})), nullptr);
    EXPECT_EQ(text_error_of(call("read", {{"takeId", take}})),
              "audio take 1 isn't kept any more: it was discarded, or later takes took its place");
}

TEST(AudioInUnsupported, EveryOpSaysCaptureIsNotSupportedAndWhy) {
    CommandRunner run;
    register_audio_in_commands(run.table, run.state, nullptr, "no audio source element is installed", [](auto &&...) {});
    // Even empty arguments must get this answer, so support is checked before the arguments are.
    for (const char *op : {"list", "start", "stop", "read", "measure", "abort"})
        EXPECT_EQ(text_error_of(run.json(std::string("plugin:audio-in|") + op, "{}")),
                  "Native capture isn't supported on this platform: no audio source element is installed")
            << op;
}

} // namespace
