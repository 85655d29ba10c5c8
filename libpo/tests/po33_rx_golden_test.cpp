// The receiver's results pinned bit for bit. Speed work on the receiver must not move a single
// decision or measurement, because a recording that decodes today (or just fails to) must do
// the same tomorrow. Each case is a recording from the test transmitter with a fault a real one
// has; its digest covers everything the receiver gives for it:
//  - the whole decode (status, every report field, the backup's coded body) and a take capture
//    (status, report, the take's stream and where its nibbles lie in the recording);
//  - each channel demodulated on its own with each timing strategy (status, carriers, samples
//    per symbol, coherence, the timing record and every dibit, right or wrong).
// Floating-point values enter the digest as their bits. Noisy, clipped and damaged cases are
// there because their wrong dibits and failing packets move first when the arithmetic moves.
//
// The expected digests were recorded from the receiver as it was before it was made faster
// (x86-64, glibc's libm). If a case fails, the receiver's arithmetic has changed: find out why
// before even thinking of recording new digests.
#include "po/po33_rx.h"
#include "po/po_core.h"
#include "po33_rx_stages.h"
#include "support/po33_transmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using po33test::Recording;
using po33test::TransmitOptions;

namespace {

// FNV-1a, 64 bits: order-sensitive and plenty for telling results apart.
class Digest {
  public:
    void bytes(const void *data, size_t length) {
        const auto *p = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < length; i++) state_ = (state_ ^ p[i]) * 0x100000001b3ull;
    }
    void u64(uint64_t v) { bytes(&v, sizeof v); }
    void i32(int32_t v) { bytes(&v, sizeof v); }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    uint64_t value() const { return state_; }

  private:
    uint64_t state_ = 0xcbf29ce484222325ull;
};

void add_report(Digest &d, const po33_decode_report &r) {
    d.i32(r.status);
    d.i32(r.timing);
    d.i32(r.channel_order);
    for (uint64_t v : {r.frame_start, r.active_start, r.active_end, r.packet_count, r.body_bytes,
                       r.sync_candidates})
        d.u64(v);
    for (double v : {r.left_carrier, r.right_carrier, r.left_coherence, r.right_coherence})
        d.f64(v);
}

void add_timing(Digest &d, const po33_rx_timing &t) {
    d.f64(t.samples_per_symbol);
    d.u64(t.mode);
    d.f64(t.fixed_offset);
    d.u64(t.knot_count);
    for (size_t i = 0; i < t.knot_count; i++) {
        d.f64(t.knot_symbols[i]);
        d.f64(t.knot_offsets[i]);
    }
    d.f64(t.span_length);
}

void add_decode(Digest &d, const Recording &r) {
    po33_backup *backup = nullptr;
    po33_decode_report report{};
    d.i32(po33_decode_f32(r.left(), r.right(), r.frames, 2, nullptr, &backup, r.sample_rate,
                          &report));
    add_report(d, report);
    size_t length = 0;
    const uint8_t *coded = po33_backup_coded_body(backup, &length);
    d.u64(length);
    d.bytes(coded, length);
    po33_backup_free(backup);
}

void add_take(Digest &d, const Recording &r) {
    po33_take *take = nullptr;
    po33_decode_report report{};
    d.i32(po33_capture_take_f32(r.left(), r.right(), r.frames, 2, nullptr, &take,
                                r.sample_rate, &report));
    add_report(d, report);
    size_t length = 0;
    const uint8_t *coded = po33_take_coded(take, &length);
    d.u64(length);
    d.bytes(coded, length);
    for (uint64_t n = 0; n <= 2 * length; n += 97) d.f64(po33_take_nibble_frame(take, n));
    po33_take_free(take);
}

// Both channels of the active span, each timing strategy, each channel on its own.
void add_channels(Digest &d, const Recording &r) {
    uint64_t start = 0, end = 0;
    d.i32(po33_rx_active_span_progress(r.left(), r.frames, 2, r.sample_rate, nullptr, nullptr,
                                       &start, &end));
    d.u64(start);
    d.u64(end);
    if (start >= end) return;
    for (uint32_t strategy : {PO33_TIMING_ADAPTIVE, PO33_TIMING_PREFIX_FROZEN}) {
        for (const float *channel : {r.left(), r.right()}) {
            po33_channel_result result;
            d.i32(po33_rx_demodulate_progress(channel, r.frames, 2, r.sample_rate, start, end,
                                              strategy, nullptr, nullptr, &result));
            d.u64(result.dibit_count);
            if (result.dibits != nullptr) d.bytes(result.dibits, result.dibit_count);
            for (double v : {result.coarse_carrier, result.fine_carrier,
                             result.samples_per_symbol, result.coherence})
                d.f64(v);
            add_timing(d, result.timing);
            po33_rx_channel_free(&result);
        }
    }
}

const std::vector<uint8_t> &body() {
    // More than 8000 symbols with the lead-in, so prefix-frozen timing has its prefix.
    static const std::vector<uint8_t> b = po33test::random_coded_body(4500, 23);
    return b;
}

// A recording played at one rate and captured at another, by linear interpolation.
Recording resampled(const Recording &in, double rate) {
    Recording out = in;
    const double step = in.sample_rate / rate;
    out.frames = static_cast<size_t>(std::floor(double(in.frames - 1) / step)) + 1;
    out.samples.assign(2 * out.frames, 0.0f);
    for (size_t n = 0; n < out.frames; n++) {
        double at = double(n) * step;
        size_t i = static_cast<size_t>(at);
        size_t j = std::min(i + 1, in.frames - 1);
        double w = at - double(i);
        for (size_t c = 0; c < 2; c++)
            out.samples[2 * n + c] = static_cast<float>(
                (1 - w) * in.samples[2 * i + c] + w * in.samples[2 * j + c]);
    }
    out.sample_rate = rate;
    out.first_symbol = in.first_symbol / step;
    out.samples_per_symbol = in.samples_per_symbol / step;
    return out;
}

// A recording driven into its input's limits.
Recording clipped(Recording r, float limit) {
    for (float &s : r.samples) s = std::clamp(s, -limit, limit);
    return r;
}

struct Case {
    const char *name;
    std::function<Recording()> record;
    uint64_t digest;
};

Recording transmitted(std::function<void(TransmitOptions &)> set) {
    TransmitOptions o;
    set(o);
    return po33test::transmit(body(), o);
}

const std::vector<Case> &cases() {
    static const std::vector<Case> list = {
        {"clean at 48 kHz", [] { return transmitted([](TransmitOptions &) {}); },
         0x33fcbb56401a0638ull},
        {"clean at 44.1 kHz, late symbol phase",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.sample_rate = 44100;
                 o.symbol_phase = 0.97;
             });
         },
         0x3234ee1800210afaull},
        {"clean at 96 kHz", [] { return transmitted([](TransmitOptions &o) { o.sample_rate = 96000; }); },
         0xe688f3386632dd15ull},
        {"noisy: a take with wrong bytes",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.noise = 0.15;
                 o.seed = 7;
             });
         },
         0x7f0b66d7646fa443ull},
        {"noisier: many wrong dibits, no start packet",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.noise = 0.35;
                 o.seed = 7;
             });
         },
         0xd7585a3ce9d06543ull},
        {"resampled from 48 to 44.1 kHz, with noise",
         [] {
             return resampled(transmitted([](TransmitOptions &o) { o.noise = 0.05; }), 44100);
         },
         0xe1dcb9eaa117d8f6ull},
        {"clock 150 ppm fast",
         [] { return transmitted([](TransmitOptions &o) { o.ppm = 150; }); },
         0x667137c3f2055367ull},
        {"clock 120 ppm slow at 44.1 kHz, with noise",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.sample_rate = 44100;
                 o.ppm = -120;
                 o.noise = 0.1;
             });
         },
         0x45ded0e6d9f6a4b9ull},
        {"clipped hard",
         [] {
             return clipped(transmitted([](TransmitOptions &o) { o.noise = 0.02; }), 0.2f);
         },
         0x868d40cc974bb229ull},
        {"swapped cables, unequal levels",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.swap_channels = true;
                 o.left_gain = 0.02;
                 o.right_gain = 0.4;
             });
         },
         0xe46847fb22853021ull},
        {"take damaged early",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.damage_byte = 300;
                 o.damage_bytes = 4;
             });
         },
         0x9124d5165284cb69ull},
        {"take damaged late, another take's noise",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.damage_byte = 3900;
                 o.damage_bytes = 2;
                 o.noise = 0.03;
                 o.seed = 3;
             });
         },
         0x79f97d2b7b47fc7full},
        {"take that lost nibbles",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.drop_nibble = 5000;
                 o.drop_nibbles = 3;
             });
         },
         0xeb7562e2dd8e91c6ull},
        {"long: several timing windows and integration chunks, drift and noise",
         [] {
             TransmitOptions o;
             o.ppm = 80;
             o.noise = 0.05;
             return po33test::transmit(po33test::random_coded_body(26000, 29), o);
         },
         0xae6bc6ca5a18f42bull},
        {"plain carrier across whole timing windows before and after the body",
         [] {
             return transmitted([](TransmitOptions &o) {
                 o.lead_in_symbols = 34000;
                 o.tail_symbols = 9000;
                 o.noise = 0.02;
             });
         },
         0xbc1fb434e5a0f59aull},
        {"long lead-in of plain carrier",
         [] { return transmitted([](TransmitOptions &o) { o.lead_in_symbols = 6500; }); },
         0xd6cc2a30c18bdf46ull},
    };
    return list;
}

} // namespace

TEST(Po33RxGolden, EveryResultIsTheOneRecordedBeforeTheSpeedWork) {
    for (const Case &c : cases()) {
        Recording r = c.record();
        Digest d;
        add_decode(d, r);
        add_take(d, r);
        add_channels(d, r);
        char line[160];
        std::snprintf(line, sizeof line, "{\"%s\", ..., 0x%016" PRIx64 "ull}", c.name, d.value());
        EXPECT_EQ(d.value(), c.digest) << line;
    }
}
