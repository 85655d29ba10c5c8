// The recovery decoder on its worst recordings. A user waits for po32_decode_transfer, so the
// time that matters is that of the whole command on a long recording:
//   - "budgets spent": a 40 s transfer with damage in 70 packets that neither flips nor a second
//     demodulation can mend, so every repair, re-demodulation and resynchronisation budget runs
//     out (target: at most 2 s);
//   - "one damaged": the same transfer with one inverted symbol (target: at most 200 ms).
// Each is also run through recover() with the plain flip search of the tests, for the
// before-and-after comparison of the search.
#include "po32/decode_transfer.h"
#include "po32/recover.h"

#include "support/damage.h"
#include "support/plain_flip_search.h"
#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace voltane::po32;

struct Recording {
    std::vector<float> samples;
};

// About 40 s: 100 patches and 5 patterns.
std::vector<uint8_t> long_frame() {
    std::mt19937 rng(40);
    std::vector<po32_packet> packets;
    for (int i = 0; i < 105; i++) {
        if (i % 21 == 0) {
            po32_pattern pattern = po32test::random_pattern(rng);
            packets.push_back(po32test::encode(PO32_TAG_PATTERN, &pattern));
        } else {
            po32_patch patch = po32test::random_patch(rng);
            packets.push_back(po32test::encode(PO32_TAG_PATCH, &patch));
        }
    }
    return po32test::build_frame(packets);
}

const std::vector<float> &budgets_spent() {
    static const std::vector<float> samples = [] {
        const auto frame = long_frame();
        auto samples = po32test::render(frame, po32recovery::kRate);
        // Patterns first (their repair windows are the widest), then patches: 6 ms of silence in
        // the middle of each, which no flip or timing change can bring back.
        const auto places = po32recovery::packet_places(frame);
        int damaged = 0;
        for (int pass = 0; pass < 2; pass++)
            for (const auto &place : places)
                if ((place.tag == PO32_TAG_PATTERN) == (pass == 0) && damaged < 70) {
                    po32recovery::drop_out(samples, place.first_bit + place.bit_count / 2, 0.006);
                    damaged++;
                }
        return samples;
    }();
    return samples;
}

const std::vector<float> &one_damaged() {
    static const std::vector<float> samples = [] {
        const auto frame = long_frame();
        auto samples = po32test::render(frame, po32recovery::kRate);
        const auto places = po32recovery::packet_places(frame);
        po32recovery::invert_symbol(samples, places[50].first_bit + 100);
        return samples;
    }();
    return samples;
}

void report(benchmark::State &state, const std::vector<float> &samples, const std::optional<Recovery> &recovery) {
    state.counters["seconds"] = samples.size() / double(po32recovery::kRate);
    if (!recovery) return;
    state.counters["packets"] = recovery->packets.size();
    state.counters["skipped"] = recovery->counters.skipped_events;
    state.counters["redemodulated"] = recovery->counters.redemodulated;
    state.counters["repairedBits"] = recovery->counters.repaired_bits;
}

void decode_transfer_bench(benchmark::State &state, const std::vector<float> &samples) {
    for (auto _ : state) {
        auto output = decode_transfer(samples, po32recovery::kRate);
        benchmark::DoNotOptimize(output);
    }
    report(state, samples, recover(samples, po32recovery::kRate));
}

void recover_bench(benchmark::State &state, const std::vector<float> &samples, FlipSearch search) {
    std::optional<Recovery> recovery;
    for (auto _ : state) {
        recovery = recover(samples, po32recovery::kRate, search);
        benchmark::DoNotOptimize(recovery);
    }
    report(state, samples, recovery);
}

} // namespace

BENCHMARK_CAPTURE(decode_transfer_bench, budgets_spent, budgets_spent())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_transfer_bench, one_damaged, one_damaged())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, budgets_spent_fast_search, budgets_spent(), search_flip_repair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, budgets_spent_plain_search, budgets_spent(), po32recovery::plain_flip_search)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, one_damaged_fast_search, one_damaged(), search_flip_repair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, one_damaged_plain_search, one_damaged(), po32recovery::plain_flip_search)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
