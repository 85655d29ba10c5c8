/*
 * Checks the scalar decoders and the strict parser, first apart and then together as a command
 * would use them. Errors are mostly compared as whole texts, so a change of wording in the
 * decoders shows up here.
 */
#include "commands/json_decode.h"
#include "commands/strict_json.h"

#include <gtest/gtest.h>

using namespace voltane;
using namespace voltane::commands;

TEST(ScalarJson, U8MessagesNameTheField) {
    struct Case {
        const char *value;
        const char *message;
    };
    // 300 and -1 are integers out of range and give "invalid value"; the rest are of another kind
    // and give "invalid type". 3.0 is among them because a number written with a fraction is
    // stored as floating point, even when it is whole.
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
    // An int literal is stored as a signed number, so these two take the signed branch of
    // decode_integer, while the parsed 300 above takes the unsigned one.
    EXPECT_EQ(*decode_u8(json(255), "tempo"), 255);
    EXPECT_EQ(*decode_u8(json(0), "tempo"), 0);
    // The largest u32 passes, and one more, just below, fails.
    EXPECT_EQ(*decode_u32(json(4294967295u), "sampleRate"), 4294967295u);
    EXPECT_EQ(decode_u32(json(4294967296u), "sampleRate").error(),
              "invalid value: integer `4294967296`, expected u32 for `sampleRate`");
    EXPECT_EQ(decode_bool(json(1), "accent").error(),
              "invalid type: integer `1`, expected a boolean for `accent`");
}

TEST(ArgumentParsing, RefusesDuplicateKeysAtAnyDepth) {
    EXPECT_EQ(parse_json_strict(R"({"tempo": 120, "swingTimes12": 0, "tempo": 90})").error(),
              "duplicate field `tempo`");
    // The repeated key sits in an object inside an array inside an object, so the check must hold
    // below the top level.
    EXPECT_EQ(parse_json_strict(R"({"steps": [{"step": 1, "step": 2}]})").error(),
              "duplicate field `step`");
    // Here step occurs three times, but in three different objects, which is allowed.
    Result<json> fine = parse_json_strict(R"({"a": {"step": 1}, "b": [{"step": 2}], "step": 3})");
    ASSERT_TRUE(fine.ok()) << fine.error();
    EXPECT_EQ((*fine)["b"][0]["step"], 2);

    Result<json> broken = parse_json_strict(R"({"tempo": )");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("parse error"), std::string::npos) << broken.error();
    // The parser's message is kept but without the library's bracketed prefix.
    EXPECT_EQ(broken.error().find("[json.exception"), std::string::npos);
}

TEST(ArgumentParsing, TopLevelFieldsThroughDecodeField) {
    Result<json> args = parse_json_strict(R"({"patternNumber": 300, "tempo": 120})");
    ASSERT_TRUE(args.ok());
    // An empty parent makes the path the bare key, with no leading dot.
    EXPECT_EQ(decode_field<uint8_t>(*args, "", "patternNumber", decode_u8).error(),
              "invalid value: integer `300`, expected u8 for `patternNumber`");
    EXPECT_EQ(decode_field<uint32_t>(*args, "", "sampleRate", decode_u32).error(),
              "missing field `sampleRate`");
    EXPECT_EQ(*decode_field<uint8_t>(*args, "", "tempo", decode_u8), 120);
}
