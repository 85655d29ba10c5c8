// The machine's inputs as GStreamer's device monitor sees them ("Audio/Source", monitors of
// outputs included). With the PulseAudio elements an input is opened by its source name at the
// rate the server runs it; otherwise through the device the monitor lists.
#pragma once

#include "audio_io/gst_ptr.h"
#include "audio_io/input_backend.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace voltane::audio_io {

class SystemInputs : public InputBackend {
  public:
    // `source_factory` is "pulsesrc" or "autoaudiosrc"; `changed` is called, from a GStreamer
    // thread, whenever an input comes or goes once the list has been read.
    SystemInputs(std::string source_factory, std::function<void()> changed);
    ~SystemInputs() override;

    std::vector<InputInfo> list() override;
    Result<OpenedInput, InputError> open(const std::optional<std::string> &id) override;

  private:
    struct Found {
        InputInfo info;
        GstPtr<GstDevice> device;
    };
    std::vector<Found> devices();
    static GstBusSyncReply on_message(GstBus *bus, GstMessage *message, gpointer self);

    std::string source_factory_;
    std::function<void()> changed_;
    std::mutex mutex_; // guards the monitor's start
    GstPtr<GstDeviceMonitor> monitor_;
    std::atomic<bool> started_{false};
};

} // namespace voltane::audio_io
