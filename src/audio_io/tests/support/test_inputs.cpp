/*
 * Turns stored pipeline descriptions into GStreamer source bins on demand. list() and open() walk
 * the same vector in order, so the entry listed as the default is also the one open() picks when
 * no id is given.
 */
#include "support/test_inputs.h"

#include <stdexcept>

namespace voltane::audio_io::testing {

TestInputs::TestInputs(std::vector<std::pair<std::string, TestInput>> inputs) : inputs_(std::move(inputs)) {}

std::vector<InputInfo> TestInputs::list() {
    std::vector<InputInfo> list;
    // list.empty() is true only while the first entry is being built.
    for (const auto &[id, input] : inputs_)
        list.push_back({id, "Test " + id, list.empty()});
    return list;
}

Result<OpenedInput, InputError> TestInputs::open(const std::optional<std::string> &id) {
    for (const auto &[name, input] : inputs_) {
        if (id && *id != name)
            continue;
        GError *error = nullptr;
        // TRUE exposes the unlinked pads as ghost pads, so the bin links like a single element.
        GstElement *source = gst_parse_bin_from_description(input.description.c_str(), TRUE, &error);
        if (source == nullptr) {
            std::string message = error->message;
            g_error_free(error);
            // A malformed description is a mistake in the test itself, so it throws instead of
            // returning an InputError.
            throw std::logic_error("bad test input " + input.description + ": " + message);
        }
        return OpenedInput{source, input.sample_rate, "Test " + name};
    }
    return fail(InputError{"no-input", "there is no input named " + id.value_or("(default)")});
}

void init_gstreamer() {
    gst_init(nullptr, nullptr);
}

} // namespace voltane::audio_io::testing
