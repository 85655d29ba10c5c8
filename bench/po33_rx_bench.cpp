// Decoding time of the longest PO-33 backup: 270 s of stereo at 48 kHz, the wait between
// "stop recording" and seeing the backup. Reported as wall time and real-time factor, with the
// channels demodulated on one thread and on two. After the table the program prints where the
// time of one two-thread decode goes, by stage, and the memory the decode command budgets for
// such a recording (compare with the peak from `/usr/bin/time -v`). Stage times are given as
// wall time and as the CPU time of the whole process (both threads): on a shared machine the
// CPU time is the fairer comparison.
#include "po/po33_rx.h"
#include "po/po_core.h"
#include "support/po33_transmitter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

constexpr double kSeconds = 270;
constexpr double kRate = 48000;

const po33test::Recording &recording() {
    static const po33test::Recording r = [] {
        // Bytes for 270 s less a second of lead-in and silence, two nibbles per symbol.
        size_t bytes = static_cast<size_t>((kSeconds - 1.0) * 7812.5 / 2);
        po33test::TransmitOptions o;
        o.sample_rate = kRate;
        o.lead_in_symbols = 4000;
        o.noise = 0.01;
        return po33test::transmit(po33test::random_coded_body(bytes, 1), o);
    }();
    return r;
}

int32_t decode(uint32_t threads, po33_rx_progress_fn progress = nullptr, void *user = nullptr) {
    const po33test::Recording &r = recording();
    po33_decode_options options;
    po33_decode_options_init(&options);
    options.channel_threads = threads;
    options.progress = progress;
    options.progress_user = user;
    po33_backup *backup = nullptr;
    int32_t status = po33_decode_f32(r.left(), r.right(), r.frames, 2, &options, &backup,
                                     r.sample_rate, nullptr);
    po33_backup_free(backup);
    return status;
}

void BM_decode_270s(benchmark::State &state) {
    const uint32_t threads = static_cast<uint32_t>(state.range(0));
    recording();
    for (auto _ : state) {
        if (decode(threads) != PO_OK) state.SkipWithError("the recording did not decode");
    }
    state.counters["realtime_x"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decode_270s)->Arg(PO33_THREADS_ONE)->Arg(PO33_THREADS_TWO)->Iterations(1)
    ->UseRealTime()->Unit(benchmark::kSecond);

// Stage timing from the progress callback: the start of every stage and, within the channel
// stage, the points where carrier estimation is done (0.1), half of the timing search and
// symbol integration is done (0.5; the two run together, integration a window behind) and
// both are done (0.95, before phase tracking and decisions).
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct StageClock {
    using clock = std::chrono::steady_clock;
    clock::time_point start = clock::now();
    double cpu_start = process_cpu_seconds();
    int stage = -1;
    double mark = 0;
    double wall() const { return std::chrono::duration<double>(clock::now() - start).count(); }
    double cpu() const { return process_cpu_seconds() - cpu_start; }
    static int32_t tick(const po33_rx_progress_info *info, void *user) {
        auto *self = static_cast<StageClock *>(user);
        double at = self->wall();
        double cpu = self->cpu();
        if (info->stage != self->stage) {
            std::printf("  %7.2f s  %7.2f s CPU  stage %d begins\n", at, cpu, info->stage);
            self->stage = info->stage;
            self->mark = 0;
        }
        for (double point : {0.1, 0.5, 0.95}) {
            if (info->stage == PO33_STAGE_DEMODULATION && self->mark < point &&
                info->fraction >= point) {
                std::printf("  %7.2f s  %7.2f s CPU    channel %llu at %.2f\n", at, cpu,
                            static_cast<unsigned long long>(info->index), point);
                self->mark = point;
            }
        }
        return 0;
    }
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nWhere the time goes, wall and process CPU (two threads; the left channel "
                "reports, the right one is followed afterwards):\n");
    StageClock clock;
    int32_t status = decode(PO33_THREADS_TWO, StageClock::tick, &clock);
    std::printf("  %7.2f s  %7.2f s CPU  done, status %d\n", clock.wall(), clock.cpu(), status);

    const double frames = kSeconds * kRate;
    const double estimate_16bit = 2 * 2 * frames + 8 * frames + kSeconds * 7812.5 * 24 + 50331648;
    std::printf("\nMemory budgeted by the decode command for this recording as a 16-bit WAV: "
                "%.0f MB (the samples alone: %.0f MB)\n",
                estimate_16bit / 1048576, 8 * frames / 1048576);
    return 0;
}
