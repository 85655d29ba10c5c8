/*
 * Queues jobs on GLib's default main context and lets a worker block on a future until the main
 * thread delivers its answer.
 */
#include "shell/main_thread.h"

#include <glib.h>

#include <future>
#include <memory>

namespace voltane::shell {

void invoke_on_main(std::function<void()> job) {
    auto *heap = new std::function<void()>(std::move(job));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()> *>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
}

commands::Response
await_main_thread(std::function<void(std::function<void(commands::Response)>)> start) {
    // Shared because std::function needs copyable captures, while a std::promise can only be
    // moved; the job and the finish callback both keep it alive.
    auto answer = std::make_shared<std::promise<commands::Response>>();
    auto future = answer->get_future();
    invoke_on_main([start = std::move(start), answer] {
        start([answer](commands::Response response) { answer->set_value(std::move(response)); });
    });
    return future.get();
}

} // namespace voltane::shell
