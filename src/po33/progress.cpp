#include "po33/progress.h"

#include "po33/request_input.h"

#include <algorithm>

namespace voltane::po33 {

namespace {

constexpr auto kMinInterval = std::chrono::milliseconds(100);
constexpr double kReadEnd = 0.05;

const char *stage_name(Stage stage) {
    switch (stage) {
    case Stage::reading: return "reading";
    case Stage::finding: return "finding";
    case Stage::demodulating: return "demodulating";
    case Stage::locking: return "locking";
    case Stage::parsing: return "parsing";
    case Stage::merging: return "merging";
    }
    return "reading";
}

// Where each decoder stage lies within the decoder's own 0..1: demodulating both channels is
// nearly all of the work; finding the signal, locking onto the start and parsing are short.
struct Span {
    double from;
    double to;
};

Span decoder_span(Stage stage) {
    switch (stage) {
    case Stage::finding: return {0.0, 0.05};
    case Stage::demodulating: return {0.05, 0.85};
    case Stage::locking: return {0.85, 0.92};
    case Stage::parsing: return {0.92, 1.0};
    default: return {0.0, 0.0};
    }
}

Stage stage_of(std::int32_t decoder_stage) {
    switch (decoder_stage) {
    case PO33_STAGE_ACTIVE_SPAN: return Stage::finding;
    case PO33_STAGE_DEMODULATION: return Stage::demodulating;
    case PO33_STAGE_START_SCAN: return Stage::locking;
    default: return Stage::parsing;
    }
}

} // namespace

void ProgressEvents::connect(Post post) {
    std::lock_guard lock(mutex_);
    post_ = std::move(post);
}

bool ProgressEvents::connected() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(post_);
}

void ProgressEvents::post(nlohmann::ordered_json payload) const {
    Post post;
    {
        std::lock_guard lock(mutex_);
        post = post_;
    }
    if (post) post(kProgressEvent, std::move(payload));
}

ProgressReporter::ProgressReporter(const commands::Request &request, const ProgressEvents *events, double decode_end,
                                   Clock clock)
    : decode_end_(decode_end), clock_(std::move(clock)) {
    if (events == nullptr || !events->connected()) return;
    auto id = printable_header(request, kProgressHeader);
    if (!id || id->empty()) return;
    events_ = events;
    id_ = std::move(*id);
}

void ProgressReporter::report(Stage stage, double fraction_of_stage) {
    const double within = std::clamp(fraction_of_stage, 0.0, 1.0);
    double overall = 0;
    if (stage == Stage::reading) {
        overall = kReadEnd * within;
    } else if (stage == Stage::merging) {
        overall = decode_end_ + (1.0 - decode_end_) * within;
    } else {
        const Span span = decoder_span(stage);
        overall = kReadEnd + (decode_end_ - kReadEnd) * (span.from + (span.to - span.from) * within);
    }
    send(stage, overall, !sent_at_.has_value());
}

void ProgressReporter::attach(po33_decode_options &options) {
    if (!id_) return;
    options.progress = &ProgressReporter::on_decoder_progress;
    options.progress_user = this;
}

std::int32_t ProgressReporter::on_decoder_progress(const po33_rx_progress_info *info, void *user) {
    auto *self = static_cast<ProgressReporter *>(user);
    const Stage stage = stage_of(info->stage);
    double fraction = info->fraction;
    // Demodulating runs two passes (left, right) per timing attempt, and a later attempt runs only
    // when an earlier one failed: each attempt spans the whole stage, and a retry holds the bar
    // where it was (updates never go back) until it passes it. The other stages' passes are
    // attempts or candidates that each start their stage again, so they read the same way.
    if (info->stage == PO33_STAGE_DEMODULATION && info->index > 0)
        fraction = (static_cast<double>((info->index - 1) % 2) + info->fraction) / 2.0;
    self->report(stage, fraction);
    return 0; // never cancels
}

void ProgressReporter::send(Stage stage, double fraction, bool always) {
    if (!id_ || events_ == nullptr) return;
    fraction = std::max(fraction, sent_fraction_);
    const auto now = clock_();
    if (!always && (fraction <= sent_fraction_ || (sent_at_ && now - *sent_at_ < kMinInterval))) return;
    sent_fraction_ = fraction;
    sent_at_ = now;
    nlohmann::ordered_json payload = {{"request", *id_}, {"stage", stage_name(stage)}, {"fraction", fraction}};
    events_->post(std::move(payload));
}

} // namespace voltane::po33
