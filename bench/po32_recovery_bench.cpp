// The recovery decoder on its worst recordings. A user waits for po32_decode_transfer, so the
// time that matters is that of the whole command on a long recording:
//   - "budgets spent": a 40 s transfer with damage in 64 packets that neither flips nor a second
//     demodulation can mend, so every repair, re-demodulation and resynchronisation budget runs
//     out, and "patterns damaged", where the spans to demodulate again are the longest
//     (target: at most 2 s);
//   - "one damaged": the same transfer with one inverted symbol (target: at most 200 ms), and
//     "one timing jump", with half a symbol of the recording lost inside one packet, which only
//     a second demodulation reads (same target).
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

// A transfer of `patterns` patterns and then `patches` patches.
std::vector<uint8_t> frame_of(int patterns, int patches) {
    std::mt19937 rng(40);
    std::vector<po32_packet> packets;
    for (int i = 0; i < patterns; i++) {
        po32_pattern pattern = po32test::random_pattern(rng);
        packets.push_back(po32test::encode(PO32_TAG_PATTERN, &pattern));
    }
    for (int i = 0; i < patches; i++) {
        po32_patch patch = po32test::random_patch(rng);
        packets.push_back(po32test::encode(PO32_TAG_PATCH, &patch));
    }
    return po32test::build_frame(packets);
}

// The transfer rendered with 6 ms of silence in the middle of every other packet, from the
// second on: no flip or timing change brings that back, and the intact packet after each is
// where the walk resynchronises.
std::vector<float> every_other_damaged(const std::vector<uint8_t> &frame) {
    auto samples = po32test::render(frame, po32recovery::kRate);
    const auto places = po32recovery::packet_places(frame);
    for (std::size_t i = 1; i < places.size(); i += 2)
        po32recovery::drop_out(samples, places[i].first_bit + places[i].bit_count / 2, 0.006);
    return samples;
}

// 41.7 s: 128 patches, 64 of them damaged, so all 24 repairs, 12 re-demodulations and 64
// resynchronisations are spent.
const std::vector<float> &budgets_spent() {
    static const std::vector<float> samples = every_other_damaged(frame_of(0, 128));
    return samples;
}

// 37 s of patterns, every other one damaged: the longest spans to demodulate again.
const std::vector<float> &patterns_damaged() {
    static const std::vector<float> samples = every_other_damaged(frame_of(24, 8));
    return samples;
}

const std::vector<float> &one_damaged() {
    static const std::vector<float> samples = [] {
        const auto frame = frame_of(0, 128);
        auto samples = po32test::render(frame, po32recovery::kRate);
        po32recovery::invert_symbol(samples, po32recovery::packet_places(frame)[50].first_bit + 100);
        return samples;
    }();
    return samples;
}

const std::vector<float> &one_timing_jump() {
    static const std::vector<float> samples = [] {
        const auto frame = frame_of(0, 128);
        auto samples = po32test::render(frame, po32recovery::kRate);
        const auto at = static_cast<long>(po32recovery::packet_places(frame)[50].first_bit *
                                          po32recovery::samples_per_bit());
        const auto half_symbol = static_cast<long>(po32recovery::samples_per_bit() / 2);
        samples.erase(samples.begin() + at, samples.begin() + at + half_symbol);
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
BENCHMARK_CAPTURE(decode_transfer_bench, patterns_damaged, patterns_damaged())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_transfer_bench, one_damaged, one_damaged())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode_transfer_bench, one_timing_jump, one_timing_jump())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, budgets_spent_fast_search, budgets_spent(), search_flip_repair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, budgets_spent_plain_search, budgets_spent(), po32recovery::plain_flip_search)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, patterns_damaged_fast_search, patterns_damaged(), search_flip_repair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, patterns_damaged_plain_search, patterns_damaged(), po32recovery::plain_flip_search)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, one_damaged_fast_search, one_damaged(), search_flip_repair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(recover_bench, one_damaged_plain_search, one_damaged(), po32recovery::plain_flip_search)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
