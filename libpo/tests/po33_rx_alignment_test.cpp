// Valid recordings must decode wherever their symbols happen to fall: at every phase of the
// symbol clock against the start of the active span, with a last timing block of only a few
// symbols, and after long stretches of plain carrier that carry no timing information.
#include "po/po33_rx.h"
#include "po/po_core.h"
#include "po33_rx_stages.h"
#include "support/po33_transmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using po33test::Recording;
using po33test::TransmitOptions;

namespace {

const std::vector<uint8_t> &body() {
    static const std::vector<uint8_t> b = po33test::random_coded_body(1500, 3);
    return b;
}

// Decodes and checks the body; returns the timing that succeeded (0 on failure).
int32_t decodes(const Recording &r) {
    po33_backup *backup = nullptr;
    po33_decode_report report{};
    int32_t status = po33_decode_f32(r.left(), r.right(), r.frames, 2, nullptr, &backup,
                                     r.sample_rate, &report);
    size_t length = 0;
    const uint8_t *coded = po33_backup_coded_body(backup, &length);
    bool same = status == PO_OK && std::vector<uint8_t>(coded, coded + length) == body();
    po33_backup_free(backup);
    return same ? report.timing : 0;
}

// The number of symbols the receiver integrates: the active span less two symbols, in whole
// symbols of the transmitter's period (the receiver's own estimate is within a millionth).
size_t symbols_of(const Recording &r) {
    uint64_t start = 0, end = 0;
    EXPECT_EQ(po33_rx_active_span_progress(r.left(), r.frames, 2, r.sample_rate, nullptr,
                                           nullptr, &start, &end),
              PO_OK);
    double T = r.samples_per_symbol;
    return static_cast<size_t>(std::floor((double(end - start) - 2 * T) / T));
}

} // namespace

TEST(Po33RxAlignment, EveryPhaseOfTheSymbolClockDecodes) {
    // The silence before is a whole number of 5 ms blocks, so the active span starts at the
    // same sample for every phase and the first symbol moves through a whole symbol after it.
    // Noise (different in each channel) lets the two channels' timing choices differ a little,
    // as they do in real recordings.
    const int phases = 64;
    for (double rate : {48000.0, 44100.0}) {
        for (int p = 0; p < phases; p++) {
            TransmitOptions o;
            o.sample_rate = rate;
            o.lead_in_symbols = 300;
            o.silence_before = 0.2;
            o.symbol_phase = double(p) / phases;
            o.noise = 0.03;
            o.seed = static_cast<uint32_t>(p + 1);
            EXPECT_EQ(decodes(po33test::transmit(body(), o)), 1) << rate << " Hz, phase " << p;
        }
    }
}

TEST(Po33RxAlignment, ALastTimingBlockOfAFewSymbolsDecodes) {
    // The finish packet is followed by only a few symbols of carrier, and the symbol count
    // lands just past a multiple of the 2048-symbol timing block, so the last block holds a
    // handful of symbols. The span moves in 5 ms steps, so lengths are swept until enough
    // such cases have been found; only those are decoded. (The receiver integrates up to two
    // symbols less than the span, so six symbols of carrier after the body are the least a
    // recording needs.)
    std::set<size_t> short_blocks;
    for (size_t blocks = 2; blocks <= 9; blocks++) {
        for (size_t extra = 0; extra < 40; extra += 2) {
            TransmitOptions o;
            o.tail_symbols = 6 + extra % 3;
            o.lead_in_symbols = 2048 * blocks - 2 * body().size() - o.tail_symbols + extra;
            o.symbol_phase = 0.05 * double(extra % 20);
            Recording r = po33test::transmit(body(), o);
            size_t remainder = symbols_of(r) % 2048;
            if (remainder == 0 || remainder > 32) continue;
            short_blocks.insert(remainder);
            EXPECT_EQ(decodes(r), 1) << "lead-in " << o.lead_in_symbols << ", last block "
                                     << remainder;
            break;
        }
    }
    EXPECT_GE(short_blocks.size(), 5u);
}

TEST(Po33RxAlignment, LongPlainCarrierLeadInsDecode) {
    for (size_t lead_in : {2048u, 2100u, 4000u, 6500u, 12000u}) {
        for (double phase : {0.0, 0.02, 0.5, 0.98}) {
            TransmitOptions o;
            o.lead_in_symbols = lead_in;
            o.symbol_phase = phase;
            EXPECT_EQ(decodes(po33test::transmit(body(), o)), 1)
                << "lead-in " << lead_in << ", phase " << phase;
        }
    }
}
