// JSON forms of the PO-32 records and the messages their decoders give.
#include "po32/json_forms.h"

#include <gtest/gtest.h>

#include <string>

using namespace voltane;
using namespace voltane::po32;
using nlohmann::json;

namespace {

// Key k holds base + 0.01 * k, so with base 0.1 the fourth key reads about 0.13. The object is
// complete, and a test that erases or replaces one key knows that key is the only cause of an
// error.
json params_json(float base) {
    json out = json::object();
    for (size_t k = 0; k < kParamKeys.size(); k++) out[kParamKeys[k]] = base + 0.01 * k;
    return out;
}

} // namespace

TEST(ParamsJson, WritesTheTwentyOneKeysInOrderAndReadsThemBack) {
    Params params{};
    // Multiples of 0.125 up to 1.0 are exact in binary, so the values can be compared with ==
    // after the trip through text. Neighbouring keys differ, and a shift by one key would show.
    for (int k = 0; k < PO32_PARAM_COUNT; k++) params.values[k] = 0.125f * (k % 9);
    // ordered_json keeps the order of insertion where plain json sorts its keys, so the written
    // order can be checked here. std::next counts from zero, which makes "mix" the fourteenth key.
    nlohmann::ordered_json written = to_json(params);
    ASSERT_EQ(written.size(), 21u);
    EXPECT_EQ(written.begin().key(), "oscWave");
    EXPECT_EQ(std::next(written.begin(), 13).key(), "mix");
    EXPECT_EQ((--written.end()).key(), "modVel");

    // Parsing into plain json sorts the keys by name, so the values land in their places only if
    // the decoder looks each one up by key.
    Result<Params> back = decode_params(json::parse(written.dump()), "left");
    ASSERT_TRUE(back.ok()) << back.error();
    for (int k = 0; k < PO32_PARAM_COUNT; k++) EXPECT_EQ(back->values[k], params.values[k]);
}

TEST(ParamsJson, WritesTheShortestDecimalOfEachFloat) {
    Params params{};
    params.values[PO32_PARAM_OSC_WAVE] = 0.1f;
    // The quotient is 0.50000763 to eight places, and seven digits are enough to name that float.
    // Widened to double and dumped, 0.1f would read 0.10000000149011612 instead of 0.1.
    params.values[PO32_PARAM_MOD_VEL] = 32768.0f / 65535.0f;
    nlohmann::ordered_json written = to_json(params);
    EXPECT_EQ(written["oscWave"].dump(), "0.1");
    EXPECT_EQ(written["modVel"].dump(), "0.5000076");
    EXPECT_EQ(written["mix"].dump(), "0.0");
    Result<Params> back = decode_params(json::parse(written.dump()), "params");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->values[PO32_PARAM_MOD_VEL], params.values[PO32_PARAM_MOD_VEL]);
}

TEST(ParamsJson, EveryKeyIsRequiredAndNumeric) {
    for (const char *key : kParamKeys) {
        // A fresh object each round leaves exactly one key missing, so the message can name no
        // other.
        json incomplete = params_json(0.1f);
        incomplete.erase(key);
        Result<Params> missing = decode_params(incomplete, "instruments[2].right");
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.error(),
                  std::string("missing field `instruments[2].right.") + key + "`");
    }
    json wrong = params_json(0.1f);
    wrong["nVel"] = "loud";
    EXPECT_EQ(decode_params(wrong, "params").error(),
              "invalid type: string \"loud\", expected f32 for `params.nVel`");
    wrong["nVel"] = 1; // integers are numbers too
    EXPECT_TRUE(decode_params(wrong, "params").ok());
    // A value of the wrong kind is refused as a whole, so the path stops at `left` and names no
    // field.
    EXPECT_EQ(decode_params(json::array(), "left").error(),
              "invalid type: sequence, expected struct Params for `left`");
}

TEST(StepInputJson, OptionalMorphAndIgnoredUnknownKeys) {
    // nlohmann turns a list of pairs that start with strings into an object, while {1, 2} stays an
    // array.
    json step = {{"step", 3}, {"instrument", 9}, {"fillRate", 0}, {"accent", true},
                 {"id", "ui-only"}, {"selected", {1, 2}}};
    Result<StepInput> plain = decode_step_input(step, "steps[0]");
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->step, 3);
    EXPECT_EQ(plain->instrument, 9);
    EXPECT_EQ(plain->fill_rate, 0);
    EXPECT_TRUE(plain->accent);
    EXPECT_FALSE(plain->morph.has_value());

    // Null counts as absent. It has to, since to_json writes an empty morph as null.
    step["morph"] = nullptr;
    EXPECT_FALSE(decode_step_input(step, "s")->morph.has_value());
    step["morph"] = 0.25;
    // An empty optional never equals a float, so this also checks that morph is present.
    EXPECT_EQ(decode_step_input(step, "s")->morph, 0.25f);
    step["morph"] = "half";
    EXPECT_EQ(decode_step_input(step, "steps[4]").error(),
              "invalid type: string \"half\", expected f32 for `steps[4].morph`");
    // morph still holds "half" here, yet the message names accent: the missing field is reported
    // ahead of the bad morph.
    step.erase("accent");
    EXPECT_EQ(decode_step_input(step, "steps[4]").error(), "missing field `steps[4].accent`");
}

TEST(PatternInputJson, RoundTripAndNestedPaths) {
    PatternInput pattern{4, {{0, 1, 3, false, {}}, {15, 16, 15, true, 1.0f}}};
    nlohmann::ordered_json written = to_json(pattern);
    EXPECT_EQ(written.dump(),
              "{\"patternNumber\":4,\"steps\":[{\"step\":0,\"instrument\":1,\"fillRate\":3,"
              "\"accent\":false,\"morph\":null},{\"step\":15,\"instrument\":16,\"fillRate\":15,"
              "\"accent\":true,\"morph\":1.0}]}");
    Result<PatternInput> back = decode_pattern_input(json::parse(written.dump()), "patterns[0]");
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->steps.size(), 2u);
    EXPECT_EQ(back->steps[1].morph, 1.0f);
    EXPECT_EQ(back->steps[1].fill_rate, 15);

    json bad = json::parse(written.dump());
    // 300 doesn't fit in eight bits and must be refused, not wrapped to 44. The path grows at each
    // level, from the caller's `patterns[0]` through `steps[1]` to the field.
    bad["steps"][1]["instrument"] = 300;
    EXPECT_EQ(decode_pattern_input(bad, "patterns[0]").error(),
              "invalid value: integer `300`, expected u8 for `patterns[0].steps[1].instrument`");
    // Replacing the whole list also removes the 300 set above, so the new error has a single
    // cause. An empty map is still refused, although it has no steps to get wrong.
    bad["steps"] = json::object();
    EXPECT_EQ(decode_pattern_input(bad, "patterns[0]").error(),
              "invalid type: map, expected a sequence for `patterns[0].steps`");
    bad.erase("steps");
    EXPECT_EQ(decode_pattern_input(bad, "patterns[0]").error(),
              "missing field `patterns[0].steps`");
}

TEST(InstrumentPatchJson, RoundTripAndMessages) {
    InstrumentPatch sound{12, {}, {}, 0.75f};
    // The two sides set different parameters, so a decoder that swapped left and right would read
    // 0 where 0.5 and 1.0 are expected.
    sound.left.values[PO32_PARAM_LEVEL] = 0.5f;
    sound.right.values[PO32_PARAM_MIX] = 1.0f;
    Result<InstrumentPatch> back =
        decode_instrument_patch(json::parse(to_json(sound).dump()), "instruments[0]");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->instrument, 12);
    EXPECT_EQ(back->left.values[PO32_PARAM_LEVEL], 0.5f);
    EXPECT_EQ(back->right.values[PO32_PARAM_MIX], 1.0f);
    EXPECT_EQ(back->morph, 0.75f);

    sound.morph.reset();
    nlohmann::ordered_json written = to_json(sound);
    EXPECT_TRUE(written["morph"].is_null());
    json without_left = json::parse(written.dump());
    without_left.erase("left");
    EXPECT_EQ(decode_instrument_patch(without_left, "instruments[3]").error(),
              "missing field `instruments[3].left`");
    EXPECT_EQ(decode_instrument_patch(json("x"), "instruments[3]").error(),
              "invalid type: string \"x\", expected struct InstrumentPatch for `instruments[3]`");
}
