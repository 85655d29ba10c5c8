// Rendering one ten-second PO-32 hit at 44100 Hz, the work behind every synth preview, for a
// spread of voices. The counter "realtime" is seconds of audio per second of CPU: the goal is
// at least 1000 (ten seconds of audio in ten milliseconds) on one core.
#include "po/po32_synth.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times the rendering of one hit for each registered case. The voice helper builds a parameter
// record from a shared base plus a few overrides, so the cost of an option shows against
// sine_decay_mod, which overrides nothing. Each capture evaluates its voice call when the case
// runs, and render_hit then sets up the synth and buffer before the loop, so only the rendering is
// timed.
po32_patch_params voice(std::initializer_list<std::pair<po32_param_index, float>> changes) {
    po32_patch_params p;
    po32_patch_params_zero(&p);
    p.values[PO32_PARAM_OSC_FREQ] = 0.3f;
    p.values[PO32_PARAM_OSC_DCY] = 0.7f;
    p.values[PO32_PARAM_MOD_AMT] = 0.7f;
    p.values[PO32_PARAM_MOD_RATE] = 0.5f;
    p.values[PO32_PARAM_NFIL_FRQ] = 0.6f;
    p.values[PO32_PARAM_NFIL_Q] = 0.3f;
    p.values[PO32_PARAM_NENV_DCY] = 0.6f;
    p.values[PO32_PARAM_MIX] = 0.4f;
    p.values[PO32_PARAM_EQ_GAIN] = 0.5f;
    p.values[PO32_PARAM_LEVEL] = 0.8f;
    // Applied last, so an override replaces its default; if an index is listed twice, the later
    // value wins.
    for (const auto &[index, value] : changes) p.values[index] = value;
    return p;
}

void render_hit(benchmark::State &state, po32_patch_params params) {
    const float seconds = 10.0f;
    po32_synth synth;
    po32_synth_init(&synth, 44100);
    // Sized from the same duration that is passed to the renderer, and allocated here so that
    // allocation stays out of the timing.
    std::vector<float> out(po32_synth_samples_for_duration(&synth, seconds));
    for (auto _ : state) {
        uint64_t written = 0;
        po32_synth_render(&synth, &params, 100, out.data(), out.size(), &written, seconds);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // kIsRate divides the total by elapsed CPU time: 100 iterations make 1000 s of audio, which
    // over 2 s of CPU reads 500.
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(seconds) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

} // namespace

BENCHMARK_CAPTURE(render_hit, sine_decay_mod, voice({}));
BENCHMARK_CAPTURE(render_hit, saw_decay_mod, voice({{PO32_PARAM_OSC_WAVE, 1.0f}}));
BENCHMARK_CAPTURE(render_hit, triangle_no_mod,
                  voice({{PO32_PARAM_OSC_WAVE, 0.5f}, {PO32_PARAM_MOD_AMT, 0.5f}}));
BENCHMARK_CAPTURE(render_hit, sine_mod, voice({{PO32_PARAM_MOD_MODE, 0.5f}}));
BENCHMARK_CAPTURE(render_hit, noise_mod, voice({{PO32_PARAM_MOD_MODE, 1.0f}}));
BENCHMARK_CAPTURE(render_hit, lin_noise_envelope, voice({{PO32_PARAM_NENV_MOD, 0.5f}}));
BENCHMARK_CAPTURE(render_hit, mod_noise_envelope, voice({{PO32_PARAM_NENV_MOD, 1.0f}}));
BENCHMARK_CAPTURE(render_hit, soft_distortion, voice({{PO32_PARAM_DIST_AMT, 0.1f}}));
BENCHMARK_CAPTURE(render_hit, hard_distortion, voice({{PO32_PARAM_DIST_AMT, 0.6f}}));
BENCHMARK_CAPTURE(render_hit, eq_on, voice({{PO32_PARAM_EQ_GAIN, 0.8f}}));
// Moves EQ gain below the 0.5 base, where eq_on moves it above.
BENCHMARK_CAPTURE(render_hit, everything,
                  voice({{PO32_PARAM_OSC_WAVE, 1.0f},
                         {PO32_PARAM_MOD_MODE, 0.5f},
                         {PO32_PARAM_NENV_MOD, 1.0f},
                         {PO32_PARAM_DIST_AMT, 0.6f},
                         {PO32_PARAM_EQ_GAIN, 0.2f}}));

BENCHMARK_MAIN();
