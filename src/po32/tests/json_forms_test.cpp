// JSON forms of the PO-32 records and the messages their decoders give.
#include "po32/json_forms.h"

#include <gtest/gtest.h>

#include <string>

using namespace voltane::po32;
using nlohmann::json;

namespace {

json params_json(float base) {
    json out = json::object();
    for (size_t k = 0; k < kParamKeys.size(); k++)
        out[kParamKeys[k]] = base + 0.01 * k;
    return out;
}

} // namespace

TEST(ParamsJson, WritesTheTwentyOneKeysInOrderAndReadsThemBack) {
    Params params{};
    for (int k = 0; k < PO32_PARAM_COUNT; k++)
        params.values[k] = 0.125f * (k % 9);
    nlohmann::ordered_json written = to_json(params);
    ASSERT_EQ(written.size(), 21u);
    EXPECT_EQ(written.begin().key(), "oscWave");
    EXPECT_EQ(std::next(written.begin(), 13).key(), "mix");
    EXPECT_EQ((--written.end()).key(), "modVel");

    Result<Params> back = decode_params(json::parse(written.dump()), "left");
    ASSERT_TRUE(back.ok()) << back.error();
    for (int k = 0; k < PO32_PARAM_COUNT; k++)
        EXPECT_EQ(back->values[k], params.values[k]);
}

TEST(ParamsJson, WritesTheShortestDecimalOfEachFloat) {
    Params params{};
    params.values[PO32_PARAM_OSC_WAVE] = 0.1f;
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
        json incomplete = params_json(0.1f);
        incomplete.erase(key);
        Result<Params> missing = decode_params(incomplete, "instruments[2].right");
        ASSERT_FALSE(missing.ok());
        EXPECT_EQ(missing.error(), std::string("missing field `instruments[2].right.") + key + "`");
    }
    json wrong = params_json(0.1f);
    wrong["nVel"] = "loud";
    EXPECT_EQ(decode_params(wrong, "params").error(),
              "invalid type: string \"loud\", expected f32 for `params.nVel`");
    wrong["nVel"] = 1; // integers are numbers too
    EXPECT_TRUE(decode_params(wrong, "params").ok());
    EXPECT_EQ(decode_params(json::array(), "left").error(),
              "invalid type: sequence, expected struct Params for `left`");
}

TEST(ScalarJson, U8MessagesNameTheField) {
    struct Case {
        const char *value;
        const char *message;
    };
    for (Case c : {
             Case{"300", "invalid value: integer `300`, expected u8 for `patternNumber`"},
             Case{"-1", "invalid value: integer `-1`, expected u8 for `patternNumber`"},
             Case{"1.5", "invalid type: floating point `1.5`, expected u8 for `patternNumber`"},
             Case{"3.0", "invalid type: floating point `3.0`, expected u8 for `patternNumber`"},
             Case{"\"7\"", "invalid type: string \"7\", expected u8 for `patternNumber`"},
             Case{"true", "invalid type: boolean `true`, expected u8 for `patternNumber`"},
             Case{"null", "invalid type: null, expected u8 for `patternNumber`"},
             Case{"[1]", "invalid type: sequence, expected u8 for `patternNumber`"},
             Case{"{}", "invalid type: map, expected u8 for `patternNumber`"},
         }) {
        Result<uint8_t> decoded = decode_u8(json::parse(c.value), "patternNumber");
        ASSERT_FALSE(decoded.ok()) << c.value;
        EXPECT_EQ(decoded.error(), c.message);
    }
    EXPECT_EQ(*decode_u8(json(255), "tempo"), 255);
    EXPECT_EQ(*decode_u8(json(0), "tempo"), 0);
    EXPECT_EQ(*decode_u32(json(4294967295u), "sampleRate"), 4294967295u);
    EXPECT_EQ(decode_u32(json(4294967296u), "sampleRate").error(),
              "invalid value: integer `4294967296`, expected u32 for `sampleRate`");
    EXPECT_EQ(decode_bool(json(1), "accent").error(),
              "invalid type: integer `1`, expected a boolean for `accent`");
}

TEST(StepInputJson, OptionalMorphAndIgnoredUnknownKeys) {
    json step = {{"step", 3},      {"instrument", 9}, {"fillRate", 0},
                 {"accent", true}, {"id", "ui-only"}, {"selected", {1, 2}}};
    Result<StepInput> plain = decode_step_input(step, "steps[0]");
    ASSERT_TRUE(plain.ok()) << plain.error();
    EXPECT_EQ(plain->step, 3);
    EXPECT_EQ(plain->instrument, 9);
    EXPECT_EQ(plain->fill_rate, 0);
    EXPECT_TRUE(plain->accent);
    EXPECT_FALSE(plain->morph.has_value());

    step["morph"] = nullptr;
    EXPECT_FALSE(decode_step_input(step, "s")->morph.has_value());
    step["morph"] = 0.25;
    EXPECT_EQ(decode_step_input(step, "s")->morph, 0.25f);
    step["morph"] = "half";
    EXPECT_EQ(decode_step_input(step, "steps[4]").error(),
              "invalid type: string \"half\", expected f32 for `steps[4].morph`");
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
    bad["steps"][1]["instrument"] = 300;
    EXPECT_EQ(decode_pattern_input(bad, "patterns[0]").error(),
              "invalid value: integer `300`, expected u8 for `patterns[0].steps[1].instrument`");
    bad["steps"] = json::object();
    EXPECT_EQ(decode_pattern_input(bad, "patterns[0]").error(),
              "invalid type: map, expected a sequence for `patterns[0].steps`");
    bad.erase("steps");
    EXPECT_EQ(decode_pattern_input(bad, "patterns[0]").error(),
              "missing field `patterns[0].steps`");
}

TEST(InstrumentPatchJson, RoundTripAndMessages) {
    InstrumentPatch sound{12, {}, {}, 0.75f};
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

TEST(ArgumentParsing, RefusesDuplicateKeysAtAnyDepth) {
    EXPECT_EQ(parse_json_arguments(R"({"tempo": 120, "swingTimes12": 0, "tempo": 90})").error(),
              "duplicate field `tempo`");
    EXPECT_EQ(parse_json_arguments(R"({"steps": [{"step": 1, "step": 2}]})").error(),
              "duplicate field `step`");
    Result<json> fine =
        parse_json_arguments(R"({"a": {"step": 1}, "b": [{"step": 2}], "step": 3})");
    ASSERT_TRUE(fine.ok()) << fine.error();
    EXPECT_EQ((*fine)["b"][0]["step"], 2);

    Result<json> broken = parse_json_arguments(R"({"tempo": )");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("parse error"), std::string::npos) << broken.error();
    EXPECT_EQ(broken.error().find("[json.exception"), std::string::npos);
}

TEST(ArgumentParsing, TopLevelFieldsThroughDecodeField) {
    Result<json> args = parse_json_arguments(R"({"patternNumber": 300, "tempo": 120})");
    ASSERT_TRUE(args.ok());
    EXPECT_EQ(decode_field<uint8_t>(*args, "", "patternNumber", decode_u8).error(),
              "invalid value: integer `300`, expected u8 for `patternNumber`");
    EXPECT_EQ(decode_field<uint32_t>(*args, "", "sampleRate", decode_u32).error(),
              "missing field `sampleRate`");
    EXPECT_EQ(*decode_field<uint8_t>(*args, "", "tempo", decode_u8), 120);
}
