// Throughput of the receiver's heavy DSP primitives, with FFTW's transform of the same sizes in
// the same run as the yardstick. Run the program as is: after the Google Benchmark table it
// prints, per size, how many times longer po_fft takes than FFTW (forward + inverse pairs).
#include "po/po_dsp.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace {

const po_allocator *heap() {
    static po_allocator resolved = [] {
        po_allocator a{};
        po_allocator_resolve(nullptr, &a);
        return a;
    }();
    return &resolved;
}

std::vector<po_complex> noise(size_t n) {
    std::mt19937 rng(1);
    std::normal_distribution<double> g;
    std::vector<po_complex> x(n);
    for (po_complex &c : x) c = {g(rng), g(rng)};
    return x;
}

void BM_po_fft(benchmark::State &state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<po_complex> x = noise(n);
    for (auto _ : state) {
        po_fft(x.data(), n, 0, heap());
        po_fft(x.data(), n, 1, heap());
        // Keep the data from growing without bound across iterations.
        const double scale = 1.0 / static_cast<double>(n);
        for (po_complex &c : x) c.re *= scale, c.im *= scale;
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_po_fft)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Arg(1 << 15)->Arg(1 << 17)->Arg(1 << 19)->Unit(benchmark::kMillisecond);

// FFTW with plans made once (FFTW_MEASURE), as a program that transforms many blocks would.
void BM_fftw(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    fftw_complex *x = fftw_alloc_complex(n);
    fftw_plan forward = fftw_plan_dft_1d(n, x, x, FFTW_FORWARD, FFTW_MEASURE);
    fftw_plan inverse = fftw_plan_dft_1d(n, x, x, FFTW_BACKWARD, FFTW_MEASURE);
    std::vector<po_complex> init = noise(n);
    std::memcpy(x, init.data(), sizeof(fftw_complex) * n);
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(inverse);
        const double scale = 1.0 / n;
        for (int i = 0; i < n; i++) x[i][0] *= scale, x[i][1] *= scale;
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(x);
}
BENCHMARK(BM_fftw)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Arg(1 << 15)->Arg(1 << 17)->Arg(1 << 19)->Unit(benchmark::kMillisecond);

// The receiver's wide band-pass: 6 sections (12th order), 10 million samples.
void BM_po_sosfiltfilt(benchmark::State &state) {
    const size_t count = 10'000'000;
    po_sos sections[6];
    po_butter_bandpass(6, sections, 1500, 18000, 48000);
    std::vector<float> input(count);
    std::mt19937 rng(2);
    std::normal_distribution<float> g;
    for (float &v : input) v = g(rng);
    std::vector<double> output(count);
    for (auto _ : state) {
        po_sosfiltfilt(sections, 6, input.data(), 1, output.data(), count, heap());
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
    state.counters["realtime_x_at_48k"] = benchmark::Counter(
        static_cast<double>(count) / 48000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_po_sosfiltfilt)->Unit(benchmark::kMillisecond)->UseRealTime();

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Side-by-side ratio: each size timed for both libraries back to back in the same process.
// Process CPU time, best of several runs, because the build machines are shared.
template <typename F> double best_seconds(F &&run, int repeats) {
    double best = 1e30;
    for (int r = 0; r < repeats; r++) {
        double t0 = cpu_seconds();
        run();
        best = std::min(best, cpu_seconds() - t0);
    }
    return best;
}

void print_fft_ratios() {
    std::printf("\nforward+inverse, CPU, best of 5   po_fft ms   FFTW ms   po_fft / FFTW\n");
    for (int log2n = 14; log2n <= 20; log2n++) {
        const int n = 1 << log2n;
        std::vector<po_complex> ours = noise(n);
        fftw_complex *theirs = fftw_alloc_complex(n);
        fftw_plan forward = fftw_plan_dft_1d(n, theirs, theirs, FFTW_FORWARD, FFTW_MEASURE);
        fftw_plan inverse = fftw_plan_dft_1d(n, theirs, theirs, FFTW_BACKWARD, FFTW_MEASURE);
        std::memcpy(theirs, ours.data(), sizeof(fftw_complex) * n);
        double a = best_seconds([&] {
            po_fft(ours.data(), n, 0, heap());
            po_fft(ours.data(), n, 1, heap());
        }, 5);
        double b = best_seconds([&] {
            fftw_execute(forward);
            fftw_execute(inverse);
        }, 5);
        std::printf("N = 2^%-2d                          %9.3f %9.3f %15.2f\n", log2n, a * 1e3, b * 1e3,
                    a / b);
        fftw_destroy_plan(forward);
        fftw_destroy_plan(inverse);
        fftw_free(theirs);
    }
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_fft_ratios();
    return 0;
}
