// Progress of the long decode commands, told to the page while they run. A request that carries
// the header "po33-progress" (an id the page chose) gets "po33-progress" events with that id,
// its stage and the fraction of the whole command done, at most ten a second. Without the header,
// or where no one posts events (voltane-cli), nothing is sent and nothing is slowed.
#pragma once

#include "commands/request.h"

#include "po/po33_rx.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace voltane::po33 {

inline constexpr const char *kProgressEvent = "po33-progress";
inline constexpr const char *kProgressHeader = "po33-progress";

// Where progress events go: the shell connects its event bus once at start-up. Registered in
// the application state by the decode commands; safe to use from any worker.
class ProgressEvents {
  public:
    using Post = std::function<void(const std::string &event, nlohmann::ordered_json payload)>;
    void connect(Post post);
    // False until connected.
    bool connected() const;
    void post(nlohmann::ordered_json payload) const;

  private:
    mutable std::mutex mutex_;
    Post post_;
};

// The steps of a decode command as the page names them, in order.
enum class Stage { reading, finding, demodulating, locking, parsing, merging };

// One command's progress. The whole command runs 0..1: the WAV is read up to 0.05, the decoder
// runs to `decode_end` (1, or less when a merge follows) and a merge runs to 1. Updates never go
// back, and one comes at most every 100 ms; the first goes at once.
class ProgressReporter {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A reporter that tells nothing when `request` has no progress header or `events` is unset.
    ProgressReporter(const commands::Request &request, const ProgressEvents *events, double decode_end = 1.0,
                     Clock clock = std::chrono::steady_clock::now);

    void report(Stage stage, double fraction_of_stage);
    // The decoder's progress options, pointing back at this reporter; it must outlive the decode.
    void attach(po33_decode_options &options);

  private:
    static std::int32_t on_decoder_progress(const po33_rx_progress_info *info, void *user);
    void send(Stage stage, double fraction, bool always);

    const ProgressEvents *events_ = nullptr;
    std::optional<std::string> id_;
    double decode_end_;
    Clock clock_;
    double sent_fraction_ = -1;
    std::optional<std::chrono::steady_clock::time_point> sent_at_;
};

} // namespace voltane::po33
