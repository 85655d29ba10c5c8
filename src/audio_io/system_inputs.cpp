/*
 * Lists the audio inputs GStreamer's device monitor reports and makes a source element for one of
 * them. list and open both go through devices, which creates and starts the monitor on first use
 * and reads the devices afresh each time. Once the start has succeeded, the bus handler passes
 * later arrivals and removals on to changed_. open picks from that same list, then makes a
 * pulsesrc or an element from the device, and settles the sample rate.
 */
#include "audio_io/system_inputs.h"

#include "audio_io/pulse_source_rate.h"

namespace voltane::audio_io {

namespace {

// Where neither the server nor the device says, the rate most inputs run at.
constexpr int kUsualRate = 48000;
// The pulse source buffers this much (µs) so a busy machine that reads late loses nothing.
constexpr gint64 kSourceBufferMicros = 1000000;

InputInfo describe(GstDevice *device) {
    InputInfo info;
    gchar *label = gst_device_get_display_name(device);
    info.label = label ? label : "";
    g_free(label);
    // The label serves as id unless the device has a non-empty internal-name. The property is
    // looked up first because g_object_get warns about one the class lacks.
    info.id = info.label;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar *name = nullptr;
        g_object_get(device, "internal-name", &name, nullptr);
        if (name != nullptr && *name != '\0')
            info.id = name;
        g_free(name);
    }
    if (GstStructure *properties = gst_device_get_properties(device)) {
        gboolean is_default = FALSE;
        if (gst_structure_get_boolean(properties, "is-default", &is_default))
            info.is_default = is_default;
        gst_structure_free(properties);
    }
    return info;
}

// The rate the device's caps fix, if they fix one.
std::optional<int> fixed_rate(GstDevice *device) {
    GstCaps *caps = gst_device_get_caps(device);
    std::optional<int> rate;
    if (caps != nullptr && gst_caps_get_size(caps) > 0) {
        int value = 0;
        // A range or a list of rates is no plain int, so the read fails and the rate stays empty:
        // rate=44100 gives 44100, rate=[1, 48000] gives nothing. Only the first structure is
        // looked at.
        if (gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &value))
            rate = value;
    }
    if (caps != nullptr)
        gst_caps_unref(caps);
    return rate;
}

} // namespace

SystemInputs::SystemInputs(std::string source_factory, std::function<void()> changed)
    : source_factory_(std::move(source_factory)), changed_(std::move(changed)) {}

SystemInputs::~SystemInputs() {
    if (started_)
        gst_device_monitor_stop(monitor_.get());
}

GstBusSyncReply SystemInputs::on_message(GstBus *, GstMessage *message, gpointer self) {
    auto *inputs = static_cast<SystemInputs *>(self);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    // started_ is atomic because this runs without mutex_, which devices holds while the start
    // posts its first additions.
    if ((type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED) && inputs->started_)
        inputs->changed_();
    return GST_BUS_DROP;
}

std::vector<SystemInputs::Found> SystemInputs::devices() {
    {
        std::lock_guard lock(mutex_);
        if (!monitor_) {
            monitor_.reset(gst_device_monitor_new());
            gst_device_monitor_add_filter(monitor_.get(), "Audio/Source", nullptr);
            // The devices present at the start arrive as additions too; only later ones are news.
            GstPtr<GstBus> bus(gst_device_monitor_get_bus(monitor_.get()));
            gst_bus_set_sync_handler(bus.get(), &SystemInputs::on_message, this, nullptr);
        }
        // Tried again on every use while it fails: the sound server may come up later.
        if (!started_)
            started_ = gst_device_monitor_start(monitor_.get());
    }
    std::vector<Found> found;
    GList *devices = started_ ? gst_device_monitor_get_devices(monitor_.get()) : nullptr;
    for (GList *item = devices; item != nullptr; item = item->next) {
        auto *device = GST_DEVICE(item->data);
        // g_list_free below frees only the list's nodes; the device references live on in found.
        found.push_back({describe(device), GstPtr<GstDevice>(device)});
    }
    g_list_free(devices);
    return found;
}

std::vector<InputInfo> SystemInputs::list() {
    std::vector<InputInfo> inputs;
    for (auto &found : devices())
        inputs.push_back(std::move(found.info));
    return inputs;
}

Result<OpenedInput, InputError> SystemInputs::open(const std::optional<std::string> &id) {
    std::vector<Found> found = devices();
    const Found *chosen = nullptr;
    // Without an id the default input is wanted. The loop runs to the end, so the last match wins,
    // and chosen points into found, which must stay unchanged from here on.
    for (const auto &candidate : found)
        if (id ? candidate.info.id == *id : candidate.info.is_default)
            chosen = &candidate;
    if (id && chosen == nullptr)
        return fail(InputError{"no-input", "there is no input named " + *id});

    OpenedInput input;
    input.name = chosen ? chosen->info.label : "Default Input";
    if (source_factory_ == "pulsesrc") {
        input.source = gst_element_factory_make("pulsesrc", nullptr);
        if (id)
            g_object_set(input.source, "device", id->c_str(), nullptr);
        g_object_set(input.source, "buffer-time", kSourceBufferMicros, "client-name", "Voltane", nullptr);
        // An empty name asks for the default source, matching the device property left unset
        // above.
        input.sample_rate = pulse_source_rate(id.value_or("")).value_or(kUsualRate);
        return input;
    }
    // With no input marked as default, the factory's own element stands in.
    input.source = chosen ? gst_device_create_element(chosen->device.get(), nullptr)
                          : gst_element_factory_make(source_factory_.c_str(), nullptr);
    if (input.source == nullptr)
        return fail(InputError{"failed", "the input " + input.name + " cannot be opened"});
    input.sample_rate = chosen ? fixed_rate(chosen->device.get()).value_or(kUsualRate) : kUsualRate;
    return input;
}

} // namespace voltane::audio_io
