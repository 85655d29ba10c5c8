// po32_decode_transfer through the command layer, the way the page calls it: a clean 40 s
// recording sent as a JSON array of numbers versus the raw float32 body. Both include argument
// parsing and the decode itself.
#include "po32/commands.h"

#include "commands/dispatcher.h"
#include "commands/response.h"

#include "po/po32.h"
#include "po32_bench_frame.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <vector>

using namespace voltane::commands;

namespace {

constexpr uint32_t kRate = 44100;

// The full-state transfer padded with silence to 40 s.
const std::vector<float> &recording() {
    // Rendered once, on the first call, and shared by both benchmarks, which fetch it before their
    // timed loops.
    static const std::vector<float> samples = [] {
        std::vector<uint8_t> frame(PO32_BENCH_FRAME_CAPACITY);
        std::size_t length = po32_bench_full_state_frame(frame.data());
        std::vector<float> out(po32_render_sample_count(length, kRate));
        po32_render_dpsk_f32(frame.data(), length, kRate, out.data(), out.size());
        // 40 s at 44100 Hz is 1,764,000 samples; a longer transfer would be cut here, not padded.
        out.resize(40 * kRate, 0.0f);
        return out;
    }();
    return samples;
}

// The dispatcher is built from the other three members, so it must stay declared after them: it is
// then constructed last and destroyed first.
struct Commands {
    CommandTable table;
    AppState state;
    WorkerPool pool{1};
    Dispatcher dispatcher{table, state, pool};
    Commands() { voltane::po32::register_commands(table); }
};

void run(benchmark::State &state, const Request &request) {
    Commands commands;
    for (auto _ : state) {
        Response response = commands.dispatcher.call(request);
        if (!std::holds_alternative<JsonAnswer>(response)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(response);
    }
    // Audio seconds decoded per elapsed second: an iteration of 40 ms would read as 1000.
    state.counters["x_realtime"] = benchmark::Counter(40.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["body_MB"] = static_cast<double>(request.body.size()) / 1e6;
}

void BM_DecodeTransferJsonArray(benchmark::State &state) {
    Request request;
    request.name = "po32_decode_transfer";
    // The text is built once, outside the timed loop, so only parsing it counts, not writing it.
    std::string text = nlohmann::json{{"samples", recording()}, {"sampleRate", kRate}}.dump();
    request.body.assign(text.begin(), text.end());
    run(state, request);
}

void BM_DecodeTransferRawBody(benchmark::State &state) {
    Request request;
    request.name = "po32_decode_transfer";
    request.body_is_raw = true;
    request.body = pcm_response(recording()).bytes;
    // The raw body holds nothing but samples, so the rate travels as a header, in text form.
    request.set_header("sampleRate", std::to_string(kRate));
    run(state, request);
}

} // namespace

// Wall time is used because the dispatcher has a worker pool, and the default CPU time covers only
// the benchmark's own thread.
BENCHMARK(BM_DecodeTransferJsonArray)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeTransferRawBody)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
