/*
 * Asks the PulseAudio server for a source's sample rate, blocking the caller while a private main
 * loop runs. It connects, waits until the context is ready, requests the source's details and
 * waits again for the reply. A failed connection, an unknown source or a silent server gives an
 * empty result.
 */
#include "audio_io/pulse_source_rate.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace voltane::audio_io {

namespace {

constexpr auto kAnswerWait = std::chrono::seconds(3);

struct Query {
    bool answered = false;
    std::optional<int> rate;
};

// Runs `loop` without blocking until `done` or the wait is over.
template <class Done> bool iterate_until(pa_mainloop *loop, Done done) {
    // Each call gets its own deadline, so connecting and asking can take about six seconds
    // together.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Blocks at most one poll interval; the timeout keeps a silent server from hanging us.
        if (pa_mainloop_prepare(loop, 20 * 1000) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

} // namespace

std::optional<int> pulse_source_rate(const std::string &name) {
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Voltane");
    std::optional<int> rate;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        iterate_until(loop, [&] {
            // A failed or terminated context also ends the wait, so a refusal does not use up the
            // whole time; readiness is therefore checked again afterwards.
            const pa_context_state_t state = pa_context_get_state(context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }) &&
        pa_context_get_state(context) == PA_CONTEXT_READY) {
        Query query;
        pa_operation *operation = pa_context_get_source_info_by_name(
            context, name.empty() ? "@DEFAULT_SOURCE@" : name.c_str(),
            [](pa_context *, const pa_source_info *info, int eol, void *data) {
                auto *query = static_cast<Query *>(data);
                // The source arrives with eol 0; a nonzero eol then closes the list or reports an
                // error.
                if (eol != 0) {
                    query->answered = true;
                    return;
                }
                if (info != nullptr)
                    query->rate = static_cast<int>(info->sample_spec.rate);
            },
            &query);
        if (operation != nullptr) {
            iterate_until(loop, [&] { return query.answered; });
            pa_operation_unref(operation);
        }
        rate = query.rate;
        // Done while query is still in scope, since a late reply would write to it.
        pa_context_disconnect(context);
    }
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return rate;
}

} // namespace voltane::audio_io
