/*
 * Plays raw float32 bodies through the audio-out commands into an appsink that stands in for the
 * sound card. The fixture registers the ops with a sink factory; play sends a body with its
 * headers, ended waits for the event that closes a given play, and the bytes gathered in
 * RecordingSink are compared with what was sent. Other tests cover plays cut short, refused bodies
 * and a machine without playback.
 */
#include "audio_io/audio_out_commands.h"

#include "support/command_runner.h"
#include "support/event_log.h"
#include "support/test_inputs.h"

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

using namespace voltane::audio_io;
using namespace voltane::audio_io::testing;
using voltane::commands::Response;
using voltane::shell::testing::CommandRunner;
using voltane::shell::testing::json_of;
using voltane::shell::testing::text_error_of;
using nlohmann::ordered_json;

namespace {

// A sink that keeps time like a sound card and keeps every byte it is given.
class RecordingSink {
  public:
    // Every element made here adds to the same bytes_, so two plays end up joined. The elements
    // hold a bare pointer to this object, which has to outlive them.
    GstElement *make() {
        GstElement *sink = gst_element_factory_make("appsink", nullptr);
        // With sync on, buffers are held until their time on the clock, so 0.3 s of audio takes
        // about 0.3 s instead of running through at once.
        g_object_set(sink, "sync", TRUE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink *appsink, gpointer self) {
            GstSample *sample = gst_app_sink_pull_sample(appsink);
            // The buffer belongs to the sample, so it is unmapped before the sample is released.
            GstBuffer *buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            gst_buffer_map(buffer, &map, GST_MAP_READ);
            auto *sink = static_cast<RecordingSink *>(self);
            {
                // This runs on a GStreamer thread while the test may be calling bytes.
                std::lock_guard lock(sink->mutex_);
                sink->bytes_.insert(sink->bytes_.end(), map.data, map.data + map.size);
            }
            gst_buffer_unmap(buffer, &map);
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        return sink;
    }

    std::string bytes() {
        std::lock_guard lock(mutex_);
        return {bytes_.begin(), bytes_.end()};
    }

  private:
    std::mutex mutex_;
    std::vector<std::uint8_t> bytes_;
};

// `frames` interleaved frames of a ramp no gain or resampling would leave alone.
std::string ramp(std::size_t frames, int channels) {
    std::vector<float> samples(frames * channels);
    // Values climb from -1.0 to 0.999 in steps of 0.001 and repeat after 2000 samples. i counts
    // samples, not frames, so the first stereo frame is -1.0, -0.999.
    for (std::size_t i = 0; i < samples.size(); i++)
        samples[i] = float(i % 2000) / 1000.0f - 1.0f;
    return {reinterpret_cast<const char *>(samples.data()), samples.size() * sizeof(float)};
}

class AudioOutCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        init_gstreamer();
        register_audio_out_commands(run.table, [this] { return sink.make(); }, "", events.poster());
    }

    Response play(const std::string &body, int rate, int channels) {
        return run.raw("plugin:audio-out|play", body,
                       {{"sample-rate", std::to_string(rate)}, {"channels", std::to_string(channels)}});
    }

    std::optional<PostedEvent> ended(int play_id) {
        return events.wait_for("audio-out-ended",
                               [play_id](const ordered_json &event) { return event["playId"] == play_id; });
    }

    // run is declared last and so destroyed first, while the sink and the event log its commands
    // use still exist.
    RecordingSink sink;
    EventLog events;
    CommandRunner run;
};

TEST_F(AudioOutCommands, PlaysEverySampleAsGivenAndEndsWithDone) {
    const std::string samples = ramp(14400, 2); // 0.3 s of stereo at 48 kHz
    EXPECT_EQ(json_of(play(samples, 48000, 2)), ordered_json::parse(R"({"playId": 1, "seconds": 0.3})"));
    auto done = ended(1);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->payload, ordered_json::parse(R"({"playId": 1, "reason": "done"})"));
    // Compared with == inside EXPECT_TRUE so that a failure prints the sizes instead of 115200 raw
    // bytes.
    EXPECT_TRUE(sink.bytes() == samples) << sink.bytes().size() << " bytes reached the sink of " << samples.size();

    // An ended play still answers for its position, and stopping it is no error.
    const auto position = json_of(run.json("plugin:audio-out|position", R"({"playId": 1})"));
    EXPECT_NEAR(position["seconds"].get<double>(), 0.3, 0.02);
    EXPECT_EQ(position["playing"], false);
    EXPECT_EQ(json_of(run.json("plugin:audio-out|stop", R"({"playId": 1})")), nullptr);
}

TEST_F(AudioOutCommands, ANewPlayStopsTheOneBeforeAndStopEndsOne) {
    // Five seconds of audio, so it is still running when the calls below arrive.
    EXPECT_EQ(json_of(play(ramp(5 * 44100, 1), 44100, 1))["playId"], 1);
    const auto position = json_of(run.json("plugin:audio-out|position", R"({"playId": 1})"));
    EXPECT_EQ(position["playing"], true);
    EXPECT_LT(position["seconds"].get<double>(), 5.0);

    EXPECT_EQ(json_of(play(ramp(48000, 1), 48000, 1))["playId"], 2);
    auto first = ended(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload["reason"], "stopped");
    // Checks for some text error without fixing its wording.
    EXPECT_NE(text_error_of(run.json("plugin:audio-out|position", R"({"playId": 1})")), "<not a text error>");

    EXPECT_EQ(json_of(run.json("plugin:audio-out|stop", R"({"playId": 2})")), nullptr);
    auto second = ended(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->payload["reason"], "stopped");
    // One event for each play, none posted twice.
    EXPECT_EQ(events.named("audio-out-ended").size(), 2u);
}

TEST_F(AudioOutCommands, RefusesBodiesItCannotPlay) {
    struct Case {
        std::string body;
        std::map<std::string, std::string> headers;
        const char *error;
    };
    // One stereo frame is 8 bytes: cut to 6 it ends inside a float, cut to 4 it is one whole float
    // but half a stereo frame.
    const std::string frame = ramp(1, 2);
    for (const Case &c : std::vector<Case>{
             {frame, {{"channels", "2"}}, "the header \"sample-rate\" must be a rate in Hz"},
             {frame, {{"sample-rate", "48000"}, {"channels", "3"}}, "the header \"channels\" must be 1 or 2"},
             {frame.substr(0, 6), {{"sample-rate", "48000"}, {"channels", "1"}}, "the body must hold whole frames of float32 samples"},
             {frame.substr(0, 4), {{"sample-rate", "48000"}, {"channels", "2"}}, "the body must hold whole frames of float32 samples"},
         })
        EXPECT_EQ(text_error_of(run.raw("plugin:audio-out|play", c.body, c.headers)), c.error);
    EXPECT_TRUE(events.named("audio-out-ended").empty());
}

TEST(AudioOutUnsupported, EveryOpSaysPlaybackIsNotSupportedAndWhy) {
    CommandRunner run;
    register_audio_out_commands(run.table, nullptr, "no audio sink element is installed", [](auto &&...) {});
    for (const char *op : {"play", "position", "stop"})
        EXPECT_EQ(text_error_of(run.json(std::string("plugin:audio-out|") + op, "{}")),
                  "Native playback isn't supported on this platform: no audio sink element is installed")
            << op;
}

} // namespace
