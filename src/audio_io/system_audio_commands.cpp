#include "audio_io/system_audio_commands.h"

#include "audio_io/audio_in_commands.h"
#include "audio_io/audio_out_commands.h"
#include "audio_io/gst_runtime.h"
#include "audio_io/system_inputs.h"

namespace voltane::audio_io {

namespace {

// The sink's buffer (µs): generous, so a busy machine that feeds it late does not starve it. A
// starved pulse sink drops what comes late (it writes at absolute stream offsets), and a transfer
// missing a stretch does not decode. Beside a busy loop on every core of a 2-core machine,
// 400 ms lost parts of 3 in 5 transfers and 1 s lost part of 1 in 5 (bench/audio).
constexpr gint64 kSinkBufferMicros = 1000000;

GstElement *make_sink(const std::string &factory) {
    GstElement *sink = gst_element_factory_make(factory.c_str(), nullptr);
    if (sink != nullptr && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "buffer-time"))
        g_object_set(sink, "buffer-time", kSinkBufferMicros, nullptr);
    if (sink != nullptr && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "client-name"))
        g_object_set(sink, "client-name", "Voltane", nullptr);
    return sink;
}

} // namespace

void register_system_audio_commands(commands::CommandTable &table, commands::AppState &state, PostEvent post) {
    const AudioSupport &support = audio_support();
    std::shared_ptr<InputBackend> inputs;
    if (!support.source.empty())
        inputs = std::make_shared<SystemInputs>(
            support.source, [post] { post("audio-in-devices-changed", nlohmann::ordered_json::object()); });
    register_audio_in_commands(table, state, std::move(inputs), support.capture_missing, post);

    MakeSink sink;
    if (!support.sink.empty())
        sink = [factory = support.sink] { return make_sink(factory); };
    register_audio_out_commands(table, std::move(sink), support.playback_missing, post);
}

} // namespace voltane::audio_io
