#include "audio_io/audio_in_commands.h"
#include "audio_io/level_meter.h"

#include "support/command_runner.h"
#include "support/event_log.h"
#include "support/test_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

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

    void use(std::vector<std::pair<std::string, TestInput>> inputs) {
        register_audio_in_commands(run.table, std::make_shared<TestInputs>(std::move(inputs)), "",
                                   events.poster());
    }

    Response call(const std::string &op, const ordered_json &args) {
        return run.json("plugin:audio-in|" + op, args.dump());
    }

    EventLog events;
    CommandRunner run;
};

std::vector<float> samples_of(const FramedAnswer &answer) {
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
    auto ended = events.wait_for("audio-in-ended", [](const ordered_json &) { return true; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->payload["takeId"], 1);
    EXPECT_EQ(ended->payload["reason"], "full");

    // A take that stopped by itself gives way to a new one; the full one is released with it.
    const Response stopped = call("stop", {{"takeId", 1}});
    const auto *answer = std::get_if<FramedAnswer>(&stopped);
    ASSERT_NE(answer, nullptr) << json_of(stopped);
    EXPECT_EQ(answer->header, ordered_json::parse(R"({"sampleRate": 48000, "channels": 1, "frames": 14523})"));
    const auto samples = samples_of(*answer);
    EXPECT_EQ(samples.size(), max_frames);
    expect_unbroken_sine(samples, 1);
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", 1}})), "not recording");
}

TEST_F(AudioInCommands, AStereoTakeReportsLevelsAndHandsOverWhatCameWhenStopped) {
    use({{"other", {live_sine(), kRate}}, {"sine", {live_sine(), kRate}}});
    const auto started = json_of(call("start", {{"deviceId", "sine"}, {"channels", 2}, {"maxFrames", 10 * kRate}}));
    EXPECT_EQ(started["inputName"], "Test sine");
    EXPECT_EQ(started["channels"], 2);
    const auto take = started["takeId"];
    auto later = events.wait_for("audio-in-level", [](const ordered_json &event) { return event["frames"] >= 9600; });
    ASSERT_TRUE(later);

    EXPECT_EQ(text_error_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", 100}})),
              "already recording");
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", take.get<int>() + 1}})), "not recording");

    const Response stopped = call("stop", {{"takeId", take}});
    const auto *answer = std::get_if<FramedAnswer>(&stopped);
    ASSERT_NE(answer, nullptr) << json_of(stopped);
    EXPECT_EQ(answer->header["channels"], 2);
    EXPECT_GE(answer->header["frames"].get<std::uint64_t>(), 9600u);
    expect_unbroken_sine(samples_of(*answer), 2);

    // Every report carries both channels at the sine's level, and reports come about every
    // 20 ms of audio (one 10 ms block more at most), in order.
    const float level = level_from_peak(kVolume);
    std::uint64_t previous = 0;
    for (const auto &report : events.named("audio-in-level")) {
        EXPECT_EQ(report.payload["takeId"], take);
        EXPECT_NEAR(report.payload["levels"][0].get<float>(), level, 1e-3);
        EXPECT_NEAR(report.payload["levels"][1].get<float>(), level, 1e-3);
        const auto frames = report.payload["frames"].get<std::uint64_t>();
        EXPECT_GE(frames - previous, 960u);
        EXPECT_LE(frames - previous, 960u + 480u);
        previous = frames;
    }
    EXPECT_TRUE(events.named("audio-in-ended").empty());

    // Released: a new take starts, with the next id.
    EXPECT_EQ(json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", 100}}))["takeId"],
              take.get<int>() + 1);
}

TEST_F(AudioInCommands, AnInputThatEndsStopsTheTakeAndKeepsWhatItRecorded) {
    use({{"short", {live_sine("num-buffers=5"), kRate}}});
    const auto take = json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", kRate}}))["takeId"];
    auto ended = events.wait_for("audio-in-ended", [](const ordered_json &) { return true; });
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->payload["reason"], "lost");
    const Response stopped = call("stop", {{"takeId", take}});
    const auto *answer = std::get_if<FramedAnswer>(&stopped);
    ASSERT_NE(answer, nullptr) << json_of(stopped);
    EXPECT_EQ(answer->header["frames"], 5 * 480);
    expect_unbroken_sine(samples_of(*answer), 1);
}

TEST_F(AudioInCommands, InputsThatCannotRecordAnswerWithACodeAndAbortReleasesATake) {
    // The input runs at 44100 Hz but claims 48000: never resampled, so the format is refused.
    use({{"sine", {live_sine()}}, {"wrong-rate", {live_sine("! capsfilter caps=audio/x-raw,rate=44100"), kRate}}});
    const Response refused = call("start", {{"deviceId", "wrong-rate"}, {"channels", 1}, {"maxFrames", 100}});
    const auto *error = std::get_if<JsonError>(&refused);
    ASSERT_NE(error, nullptr) << json_of(refused);
    EXPECT_EQ(error->value["code"], "format");
    EXPECT_FALSE(error->value["message"].get<std::string>().empty());

    const Response missing = call("start", {{"deviceId", "unplugged"}, {"channels", 1}, {"maxFrames", 100}});
    ASSERT_NE(std::get_if<JsonError>(&missing), nullptr);
    EXPECT_EQ(std::get<JsonError>(missing).value["code"], "no-input");

    EXPECT_EQ(text_error_of(call("start", {{"deviceId", nullptr}, {"channels", 3}, {"maxFrames", 100}})),
              "`channels` must be 1 or 2");

    const auto take = json_of(call("start", {{"deviceId", nullptr}, {"channels", 1}, {"maxFrames", kRate}}))["takeId"];
    EXPECT_EQ(json_of(call("abort", {{"takeId", take}})), nullptr);
    EXPECT_EQ(text_error_of(call("stop", {{"takeId", take}})), "not recording");
    EXPECT_EQ(json_of(call("abort", {{"takeId", take}})), nullptr);
}

TEST(AudioInUnsupported, EveryOpSaysCaptureIsNotSupportedAndWhy) {
    CommandRunner run;
    register_audio_in_commands(run.table, nullptr, "no audio source element is installed", [](auto &&...) {});
    for (const char *op : {"list", "start", "stop", "abort"})
        EXPECT_EQ(text_error_of(run.json(std::string("plugin:audio-in|") + op, "{}")),
                  "Native capture isn't supported on this platform: no audio source element is installed")
            << op;
}

} // namespace
