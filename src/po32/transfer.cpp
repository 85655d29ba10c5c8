/*
 * Encodes records into packets for a caller's builder, and turns a list of triggers into one
 * pattern record. A sound is sent as a fixed run of packets through the two append helpers, whose
 * error messages pass up unchanged. Building a pattern touches no builder: the caller has to
 * encode and append the record it gets back.
 */
#include "po32/transfer.h"

#include <array>
#include <cstdio>
#include <string>

namespace voltane::po32 {

namespace {

constexpr uint8_t kPitchCentre = 128;

std::string status_message(const char *operation, int32_t status) {
    return std::string(operation) + " failed (status " + std::to_string(status) + ")";
}

// "packet_encode(tag 0xa354) failed (status -1)"
std::string tagged_status_message(const char *operation, uint16_t tag, int32_t status) {
    // The longest text is "0xffff", six characters and a terminator, because a 16-bit tag never
    // needs more than four hex digits.
    char tag_text[8];
    std::snprintf(tag_text, sizeof tag_text, "0x%04x", tag);
    return std::string(operation) + "(tag " + tag_text + ") failed (status " +
           std::to_string(status) + ")";
}

bool valid_instrument(unsigned instrument) { return instrument >= 1 && instrument <= 16; }

} // namespace

Status<> append_patch(po32_builder &builder, uint8_t instrument, int32_t side,
                          const Params &params) {
    po32_patch patch{instrument, side, params};
    po32_packet packet;
    int32_t status = po32_packet_encode(PO32_TAG_PATCH, &patch, &packet);
    if (status != PO32_OK) return fail(status_message("packet_encode", status));
    // The builder is touched only after the encode succeeds, so a record that can't be encoded
    // leaves it as it was.
    status = po32_builder_append(&builder, &packet);
    if (status != PO32_OK) return fail(status_message("builder_append", status));
    return Unit{};
}

// The record arrives without a type, so nothing here can check that it matches the tag; a
// mismatched pair would make the encoder read the wrong struct.
Status<> append_encoded(po32_builder &builder, uint16_t tag, const void *record) {
    po32_packet packet;
    int32_t status = po32_packet_encode(tag, record, &packet);
    if (status != PO32_OK) return fail(tagged_status_message("packet_encode", tag, status));
    status = po32_builder_append(&builder, &packet);
    if (status != PO32_OK) return fail(tagged_status_message("builder_append", tag, status));
    return Unit{};
}

// Nothing is rolled back: if a later packet fails, the earlier ones of this sound stay in the
// builder, and a caller should give up the frame rather than finish it.
Status<> append_sound(po32_builder &builder, const InstrumentPatch &sound) {
    if (!valid_instrument(sound.instrument)) {
        return fail("instrument " + std::to_string(sound.instrument) + " out of range (1..16)");
    }
    if (auto done = append_patch(builder, sound.instrument, 0, sound.left); !done) return done;
    if (auto done = append_patch(builder, sound.instrument, 1, sound.right); !done) return done;

    po32_knob pitch{sound.instrument, PO32_KNOB_PITCH, kPitchCentre};
    if (auto done = append_encoded(builder, PO32_TAG_KNOB, &pitch); !done) return done;
    if (sound.morph) {
        // The knob takes the same 1..255 value a morph pair carries.
        po32_knob morph{sound.instrument, PO32_KNOB_MORPH,
                        po32_morph_pair_from_value(*sound.morph).value};
        if (auto done = append_encoded(builder, PO32_TAG_KNOB, &morph); !done) return done;
    }
    return Unit{};
}

Result<po32_pattern> build_pattern_packet(uint8_t pattern_number,
                                          std::span<const StepInput> steps) {
    if (pattern_number >= PO32_STEP_COUNT) return fail("pattern_number out of range (0..15)");
    po32_pattern pattern;
    po32_pattern_init(&pattern, pattern_number);
    // Remembers which lane and step pairs are taken, since the trigger call is not relied on to
    // report a second sound in the same place.
    std::array<std::array<bool, PO32_STEP_COUNT>, PO32_LANE_COUNT> occupied{};

    for (const StepInput &input : steps) {
        if (input.step > 15) {
            return fail("step " + std::to_string(input.step) + " out of range (0..15)");
        }
        if (!valid_instrument(input.instrument)) {
            return fail("instrument " + std::to_string(input.instrument) +
                         " out of range (1..16)");
        }
        if (input.fill_rate > 15) {
            return fail("fill_rate " + std::to_string(input.fill_rate) + " out of range (1..15)");
        }
        // Instrument 12 gives 11 % 4 = 3, the fourth lane. The range check above keeps the
        // subtraction from going below zero.
        int lane = (input.instrument - 1) % PO32_LANE_COUNT;
        // The test doesn't compare instruments, so the same instrument given twice on one step is
        // refused as well.
        if (occupied[lane][input.step]) {
            return fail("two sounds in lane " + std::to_string(lane + 1) + " on step " +
                         std::to_string(input.step) + " (lane is monophonic)");
        }
        occupied[lane][input.step] = true;

        // Zero gets through the check above and is sent as 1, the lowest rate.
        uint8_t fill_rate = input.fill_rate == 0 ? 1 : input.fill_rate;
        int32_t status = po32_pattern_set_trigger(&pattern, input.step, input.instrument, fill_rate);
        if (status != PO32_OK) return fail(status_message("set_trigger", status));
        // The loop only ever switches an accent on, so a later trigger without one doesn't clear
        // the step.
        if (input.accent) {
            status = po32_pattern_set_accent(&pattern, input.step, 1);
            if (status != PO32_OK) return fail(status_message("set_accent", status));
        }
        // Pairs share the triggers' lane and step layout. A trigger without a morph writes nothing
        // here.
        if (input.morph) {
            pattern.morph[lane * PO32_STEP_COUNT + input.step] =
                po32_morph_pair_from_value(*input.morph);
        }
    }
    return pattern;
}

} // namespace voltane::po32
