/*
 * Builds one frame of packets per call and turns it into audio samples. Each command validates its
 * arguments, appends its records to a fresh Transfer and hands that to finish_and_render, which
 * closes the frame and renders it from the same buffer. Packet order is the order of the append
 * calls, and where a state record is sent it goes last, after the patterns its chain names. The
 * first failure ends the command with its message, and the partly built frame is dropped with the
 * Transfer.
 */
#include "po32/render.h"

#include "po32/sample_rate_limit.h"
#include "po32/transfer.h"

#include "po/po32.h"

#include <algorithm>
#include <string>

namespace voltane::po32 {

namespace {

std::string status_message(const char *operation, int32_t status) {
    return std::string(operation) + " failed (status " + std::to_string(status) + ")";
}

// A builder over its own zero-filled frame buffer.
struct Transfer {
    // The builder is set up on this vector's storage, and the finished frame is rendered from it,
    // so the vector must not be resized. Helpers take a Transfer by reference because a copied
    // builder would still refer to the first buffer.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kFrameBufferSize, 0);
    po32_builder builder{};
    Transfer() { po32_builder_init(&builder, buffer.data(), buffer.size()); }
};

// Finishes the frame and renders it as DPSK audio.
Result<std::vector<float>> finish_and_render(Transfer &transfer, uint32_t sample_rate) {
    // Checked first: the sample buffer below grows with the rate.
    if (sample_rate > kMaxSampleRate) return fail(std::string(kSampleRateOutOfRange));
    std::size_t frame_length = 0;
    if (int32_t status = po32_builder_finish(&transfer.builder, &frame_length); status != PO32_OK)
        return fail(status_message("builder_finish", status));
    // The sample count depends on the finished frame's length, so the frame has to be closed
    // before the sample buffer can be sized. A count of 0 is treated as a failure, not as empty
    // audio.
    std::size_t count = po32_render_sample_count(frame_length, sample_rate);
    if (count == 0) return fail(std::string("render_sample_count returned 0"));
    std::vector<float> samples(count, 0.0f);
    if (int32_t status = po32_render_dpsk_f32(transfer.buffer.data(), frame_length, sample_rate, samples.data(),
                                              samples.size());
        status != PO32_OK)
        return fail(status_message("render_dpsk_f32", status));
    return samples;
}

// A state record with no morph on any instrument.
po32_state plain_state(uint8_t tempo, uint8_t swing_times12) {
    // The chain and its length start at zero; the caller fills in both before the record is
    // appended.
    po32_state state{};
    po32_morph_pairs_default(state.morph, PO32_INSTRUMENT_COUNT);
    state.tempo = tempo;
    state.swing = swing_times12;
    return state;
}

Status<> append_pattern(Transfer &transfer, uint8_t number, const std::vector<StepInput> &steps) {
    // The packet is built in full before the builder is touched, so steps that are refused add
    // nothing to the frame.
    auto pattern = build_pattern_packet(number, steps);
    if (!pattern) return fail(pattern.error());
    return append_encoded(transfer.builder, PO32_TAG_PATTERN, &*pattern);
}

bool valid_instrument(unsigned instrument) { return instrument >= 1 && instrument <= PO32_INSTRUMENT_COUNT; }

} // namespace

Result<std::vector<float>> render_instrument(const RenderInstrumentArgs &args) {
    if (!valid_instrument(args.instrument)) return fail(std::string("instrument out of range (1..16)"));
    Transfer transfer;
    if (auto appended = append_sound(transfer.builder, {args.instrument, args.left, args.right, args.morph}); !appended)
        return fail(appended.error());
    return finish_and_render(transfer, args.sample_rate);
}

Result<std::vector<float>> render_kit(const RenderKitArgs &args) {
    if (args.instruments.empty()) return fail(std::string("kit is empty"));
    Transfer transfer;
    for (const auto &sound : args.instruments) {
        if (auto appended = append_sound(transfer.builder, sound); !appended) return fail(appended.error());
    }
    return finish_and_render(transfer, args.sample_rate);
}

Result<std::vector<float>> render_pattern(const RenderPatternArgs &args) {
    Transfer transfer;
    if (auto appended = append_pattern(transfer, args.pattern_number, args.steps); !appended)
        return fail(appended.error());
    po32_state state = plain_state(args.tempo, args.swing_times12);
    // The one morph value is given to every instrument; without it the default pairs stay.
    if (args.morph) {
        for (auto &pair : state.morph) pair = po32_morph_pair_from_value(*args.morph);
    }
    // The chain holds just the pattern sent above, so number 5 gives a chain of {5} with length 1.
    state.chain[0] = args.pattern_number;
    state.chain_length = 1;
    if (auto appended = append_encoded(transfer.builder, PO32_TAG_STATE, &state); !appended)
        return fail(appended.error());
    return finish_and_render(transfer, args.sample_rate);
}

Result<std::vector<float>> render_snapshot(const RenderSnapshotArgs &args) {
    if (args.instruments.empty()) return fail(std::string("snapshot has no instruments"));
    Transfer transfer;
    // A snapshot sends no knob packets: both ends of every sound, then the patterns, then the state.
    for (const auto &sound : args.instruments) {
        // The morph loop further down indexes with instrument - 1 and relies on this check having
        // passed for every sound.
        if (!valid_instrument(sound.instrument))
            return fail("instrument " + std::to_string(sound.instrument) + " out of range (1..16)");
        if (auto appended = append_patch(transfer.builder, sound.instrument, 0, sound.left); !appended)
            return fail(appended.error());
        if (auto appended = append_patch(transfer.builder, sound.instrument, 1, sound.right); !appended)
            return fail(appended.error());
    }
    // Collects each pattern number once, in order of first appearance: patterns 3, 1, 3 append
    // three packets but give the chain {3, 1}.
    std::vector<uint8_t> distinct_numbers;
    for (const auto &pattern : args.patterns) {
        if (auto appended = append_pattern(transfer, pattern.pattern_number, pattern.steps); !appended)
            return fail(appended.error());
        if (std::find(distinct_numbers.begin(), distinct_numbers.end(), pattern.pattern_number) ==
            distinct_numbers.end())
            distinct_numbers.push_back(pattern.pattern_number);
    }
    std::vector<uint8_t> chain = distinct_numbers;
    // A given chain replaces the derived one entirely and may repeat a pattern, as in {0, 0, 2}.
    // An absent or empty one leaves the derived chain in place.
    if (args.pattern_chain && !args.pattern_chain->empty()) {
        for (uint8_t slot : *args.pattern_chain) {
            if (slot > 15) return fail(std::string("pattern_chain slot out of range (0..15)"));
        }
        chain = *args.pattern_chain;
    }
    // With neither patterns nor a given chain, the state still gets one entry, pattern 0.
    if (chain.empty()) chain.push_back(0);
    // Must come before the copy into state.chain, which has no bound of its own; it also keeps the
    // length within a uint8_t.
    if (chain.size() > PO32_CHAIN_MAX) return fail(std::string("too many chain entries (max 16)"));

    po32_state state = plain_state(args.tempo, args.swing_times12);
    for (const auto &sound : args.instruments) {
        // Instrument 1 is entry 0. Sounds without a morph keep the default pair, and if an
        // instrument is listed twice, the last morph given for it wins.
        if (sound.morph) state.morph[sound.instrument - 1] = po32_morph_pair_from_value(*sound.morph);
    }
    std::copy(chain.begin(), chain.end(), state.chain);
    state.chain_length = static_cast<uint8_t>(chain.size());
    if (auto appended = append_encoded(transfer.builder, PO32_TAG_STATE, &state); !appended)
        return fail(appended.error());
    return finish_and_render(transfer, args.sample_rate);
}

} // namespace voltane::po32
