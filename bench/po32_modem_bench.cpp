// Throughput of the PO-32 modem on a full-state transfer (about 5.4 kB, 1.6 M samples at
// 44.1 kHz). Reported per sample and as a real-time factor: seconds of audio per second.
#include "po/po32.h"
#include "po32_bench_frame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Transfer {
    std::vector<uint8_t> frame;
    std::vector<float> samples;

    explicit Transfer(uint32_t rate) : frame(PO32_BENCH_FRAME_CAPACITY) {
        frame.resize(po32_bench_full_state_frame(frame.data()));
        samples.resize(po32_render_sample_count(frame.size(), rate));
        po32_render_dpsk_f32(frame.data(), frame.size(), rate, samples.data(), samples.size());
    }
};

// Rates use the benchmark thread's CPU time, so other work on a shared machine does not count.
// "seconds_per_sample" reads in SI prefixes (6.6n = 6.6 ns); "audio_seconds" per second is the
// real-time factor.
void report(benchmark::State &state, size_t samples, uint32_t rate, size_t frame_bytes) {
    double total = static_cast<double>(samples) * static_cast<double>(state.iterations());
    state.counters["frame_bytes"] = static_cast<double>(frame_bytes);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["seconds_per_sample"] =
        benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["audio_seconds"] = benchmark::Counter(total / rate, benchmark::Counter::kIsRate);
}

void BM_Po32Render(benchmark::State &state) {
    const auto rate = static_cast<uint32_t>(state.range(0));
    Transfer transfer(rate);
    std::vector<float> out(transfer.samples.size());
    for (auto _ : state) {
        int32_t status = po32_render_dpsk_f32(transfer.frame.data(), transfer.frame.size(), rate,
                                              out.data(), out.size());
        if (status != PO32_OK)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, out.size(), rate, transfer.frame.size());
}

void BM_Po32Demodulate(benchmark::State &state) {
    const auto rate = static_cast<uint32_t>(state.range(0));
    Transfer transfer(rate);
    std::vector<uint8_t> buffer(65536);
    for (auto _ : state) {
        po32_decode_report decoded;
        size_t length = 0;
        int32_t status =
            po32_decode_f32(transfer.samples.data(), transfer.samples.size(), &decoded,
                            buffer.data(), buffer.size(), &length, static_cast<float>(rate));
        if (status != PO32_OK || length != transfer.frame.size()) {
            state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    report(state, transfer.samples.size(), rate, transfer.frame.size());
}

} // namespace

BENCHMARK(BM_Po32Render)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Po32Demodulate)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
