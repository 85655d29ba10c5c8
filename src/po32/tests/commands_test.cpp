// The PO-32 commands through the command layer: render, then decode what was rendered.
#include "po32/commands.h"
#include "po32/json_forms.h"

#include "commands/dispatcher.h"

#include "po/po32.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace voltane;
using namespace voltane::commands;
using nlohmann::json;

namespace {

// Each parameter gets its own value, so a swapped or shifted parameter shows up after decoding:
// with base 0.1, index 0 holds 0.10 and index 2 holds 0.16.
json params_json(double base) {
    json out = json::object();
    for (std::size_t k = 0; k < po32::kParamKeys.size(); k++) out[po32::kParamKeys[k]] = base + 0.03 * k;
    return out;
}

// Left and right use different bases, so a test can tell the two sides apart by value. Without a
// morph the key is left out altogether, not set to null.
json sound(int instrument, std::optional<double> morph = std::nullopt) {
    json out = {{"instrument", instrument}, {"left", params_json(0.1)}, {"right", params_json(0.2)}};
    if (morph) out["morph"] = *morph;
    return out;
}

// Members are initialised in declaration order and destroyed in reverse, so the table, state and
// pool handed to the dispatcher exist before it and outlive it. Keep the dispatcher last. The
// commands are registered in the constructor body, after the dispatcher has been built.
class Po32Commands : public ::testing::Test {
  protected:
    Po32Commands() { po32::register_commands(table); }

    Response call(const std::string &name, const json &args) {
        Request request;
        request.name = name;
        request.args = args;
        return dispatcher.call(std::move(request));
    }

    // On a refusal this records a failure carrying the command's message and returns no samples,
    // so the test goes on to its next check.
    std::vector<float> pcm(const std::string &name, const json &args) {
        Response response = call(name, args);
        const auto *bytes = std::get_if<BytesAnswer>(&response);
        if (bytes == nullptr) {
            ADD_FAILURE() << name << ": " << error(response);
            return {};
        }
        EXPECT_EQ(bytes->bytes.size() % 4, 0u);
        std::vector<float> samples(bytes->bytes.size() / 4);
        // Copied rather than cast, because a byte buffer promises no float alignment; the length
        // is in bytes, four to a sample.
        std::memcpy(samples.data(), bytes->bytes.data(), bytes->bytes.size());
        return samples;
    }

    // The placeholder lets a comparison with an expected message fail readably when the command
    // gave some other kind of answer.
    static std::string error(const Response &response) {
        if (const auto *text = std::get_if<TextError>(&response)) return text->message;
        return "<no text error>";
    }

    // Returns a JSON null after recording the failure, which is why callers assert that the result
    // is not null before they index into it.
    json decode(const std::vector<float> &samples, double rate = 44100) {
        Response response = call("po32_decode_transfer", {{"samples", samples}, {"sampleRate", rate}});
        const auto *answer = std::get_if<JsonAnswer>(&response);
        if (answer == nullptr) {
            ADD_FAILURE() << error(response);
            return nullptr;
        }
        // Going through text yields a plain json value, whose objects sort their keys, so later
        // comparisons do not depend on the order in which the command wrote them.
        return json::parse(answer->value.dump());
    }

    CommandTable table;
    AppState state;
    WorkerPool pool{2};
    Dispatcher dispatcher{table, state, pool};
};

} // namespace

TEST_F(Po32Commands, PatternRoundTripsThroughRenderAndDecode) {
    json steps = json::array({{{"step", 0}, {"instrument", 1}, {"fillRate", 0}, {"accent", true}},
                              {{"step", 5}, {"instrument", 6}, {"fillRate", 4}, {"accent", false}, {"morph", 0.5}}});
    auto samples = pcm("po32_render_pattern", {{"steps", steps}, {"patternNumber", 7}, {"tempo", 120},
                                               {"swingTimes12", 6}, {"morph", nullptr}, {"sampleRate", 44100}});
    json decoded = decode(samples);
    ASSERT_FALSE(decoded.is_null());
    EXPECT_EQ(decoded["done"], true);
    // The two packets are the pattern and the state; this command sends no sounds.
    EXPECT_EQ(decoded["packetCount"], 2);
    EXPECT_TRUE(decoded["recovery"].is_null());
    ASSERT_EQ(decoded["patterns"].size(), 1u);
    const json &pattern = decoded["patterns"][0];
    EXPECT_EQ(pattern["patternNumber"], 7);
    ASSERT_EQ(pattern["steps"].size(), 2u);
    // Lane 0 comes before lane 1; a fill rate of 0 is sent as 1.
    EXPECT_EQ(pattern["steps"][0], (json{{"step", 0}, {"instrument", 1}, {"fillRate", 1}, {"accent", true}, {"morph", nullptr}}));
    EXPECT_EQ(pattern["steps"][1]["instrument"], 6);
    EXPECT_EQ(pattern["steps"][1]["fillRate"], 4);
    // The morph is quantised on its way through the transfer, so the check allows half a step of
    // 1/254, about 0.002.
    EXPECT_NEAR(pattern["steps"][1]["morph"].get<double>(), 0.5, 0.5 / 254);
    EXPECT_EQ(decoded["state"]["tempo"], 120);
    EXPECT_EQ(decoded["state"]["swingTimes12"], 6);
    // No chain was passed in, so the state chains the one pattern that was rendered.
    EXPECT_EQ(decoded["state"]["patternNumbers"], json::array({7}));
}

TEST_F(Po32Commands, KitOfTwoSoundsIsA339ByteFrame) {
    auto samples = pcm("po32_render_kit", {{"instruments", {sound(1), sound(2)}}, {"sampleRate", 48000}});
    // The 339 bytes add up as 128 of preamble and sync, four patches of 48 (192) and two knobs of
    // 7 (14), which makes 334 and leaves 5 for the end of the transfer.
    EXPECT_EQ(samples.size(), po32_render_sample_count(339, 48000));
    json decoded = decode(samples, 48000);
    ASSERT_FALSE(decoded.is_null());
    EXPECT_EQ(decoded["packetCount"], 6); // two patches and a pitch knob per sound
    ASSERT_EQ(decoded["patches"].size(), 4u);
    // Patches come sound by sound, left before right, so index 3 is the right side of the second
    // sound.
    EXPECT_EQ(decoded["patches"][3]["instrument"], 2);
    EXPECT_EQ(decoded["patches"][3]["side"], 1);
    // The right side starts at 0.2 and level is the key at index 17, so 0.2 + 0.51 = 0.71 is
    // expected. Reordering kParamKeys would break this line.
    EXPECT_NEAR(decoded["patches"][3]["params"]["level"].get<double>(), 0.2 + 0.03 * 17, 1.0 / 65535);
    // sound() sets no pitch, so 128 is the value sent when none is given.
    EXPECT_EQ(decoded["knobs"][0], (json{{"instrument", 1}, {"kind", "pitch"}, {"value", 128}}));
    EXPECT_TRUE(decoded["state"].is_null());
}

TEST_F(Po32Commands, InstrumentWithMorphSendsAMorphKnob) {
    json args = sound(16, 1.0);
    args["sampleRate"] = 44100;
    json decoded = decode(pcm("po32_render_instrument", args));
    ASSERT_FALSE(decoded.is_null());
    ASSERT_EQ(decoded["knobs"].size(), 2u);
    // The pitch knob comes first, so the morph is at index 1. Instrument 16 is the top of the
    // range, and a full morph of 1.0 becomes byte 255.
    EXPECT_EQ(decoded["knobs"][1], (json{{"instrument", 16}, {"kind", "morph"}, {"value", 255}}));
}

TEST_F(Po32Commands, SnapshotChainRules) {
    auto pattern = [](int number) { return json{{"patternNumber", number}, {"steps", json::array()}}; };
    auto snapshot = [&](json patterns, json chain) {
        return json{{"instruments", {sound(3, 0.5)}}, {"patterns", patterns}, {"tempo", 90},
                    {"swingTimes12", 0}, {"patternChain", chain}, {"sampleRate", 44100}};
    };
    // With a null chain the state takes its chain from the patterns in order of first appearance,
    // dropping repeats: 3, 1, 3 becomes 3, 1. The repeat is dropped from the chain only; all three
    // patterns are still sent.
    json decoded = decode(pcm("po32_render_snapshot", snapshot({pattern(3), pattern(1), pattern(3)}, nullptr)));
    ASSERT_FALSE(decoded.is_null());
    EXPECT_EQ(decoded["state"]["patternNumbers"], json::array({3, 1}));
    // The index counts from zero, so 2 is instrument 3. Its morph of 0.5 gives 127.5 of 255,
    // rounded up to 128. A snapshot carries the morph here, hence no knob packets.
    EXPECT_EQ(decoded["state"]["morphBytes"][2], 128);
    EXPECT_TRUE(decoded["knobs"].empty());
    EXPECT_EQ(decoded["patterns"].size(), 3u);

    // With neither patterns nor chain entries, the chain falls back to the single slot 0.
    decoded = decode(pcm("po32_render_snapshot", snapshot(json::array(), json::array())));
    EXPECT_EQ(decoded["state"]["patternNumbers"], json::array({0}));

    json seventeen = json::array();
    // Taking i modulo 16 keeps each slot within 0..15, so the length is the only thing wrong with
    // this chain.
    for (int i = 0; i < 17; i++) seventeen.push_back(i % 16);
    EXPECT_EQ(error(call("po32_render_snapshot", snapshot(json::array(), seventeen))), "too many chain entries (max 16)");
    EXPECT_EQ(error(call("po32_render_snapshot", snapshot(json::array(), {1, 16}))),
              "pattern_chain slot out of range (0..15)");
    json empty = snapshot(json::array(), nullptr);
    empty["instruments"] = json::array();
    EXPECT_EQ(error(call("po32_render_snapshot", empty)), "snapshot has no instruments");
}

TEST_F(Po32Commands, RefusalsCarryTheirMessages) {
    json instrument = sound(0);
    instrument["sampleRate"] = 44100;
    EXPECT_EQ(error(call("po32_render_instrument", instrument)), "instrument out of range (1..16)");
    instrument["instrument"] = 1;
    // This is the largest 32-bit unsigned value. It is refused by the range check, whereas the
    // rate of 0 below is refused with the message about the sample count.
    instrument["sampleRate"] = 4294967295u;
    EXPECT_EQ(error(call("po32_render_instrument", instrument)), "sampleRate out of range (1..192000)");
    instrument["sampleRate"] = 0;
    EXPECT_EQ(error(call("po32_render_instrument", instrument)), "render_sample_count returned 0");
    EXPECT_EQ(error(call("po32_render_kit", {{"instruments", json::array()}, {"sampleRate", 44100}})), "kit is empty");
    EXPECT_EQ(error(call("po32_render_kit", {{"instruments", {sound(1), sound(17)}}, {"sampleRate", 44100}})),
              "instrument 17 out of range (1..16)");
    // Instruments 1 and 5 share a lane, and a lane can hold one sound per step. The steps leave
    // out morph, which is accepted.
    json lanes = {{"steps", {{{"step", 2}, {"instrument", 1}, {"fillRate", 1}, {"accent", false}},
                             {{"step", 2}, {"instrument", 5}, {"fillRate", 1}, {"accent", false}}}},
                  {"patternNumber", 0}, {"tempo", 120}, {"swingTimes12", 0}, {"sampleRate", 44100}};
    EXPECT_EQ(error(call("po32_render_pattern", lanes)), "two sounds in lane 1 on step 2 (lane is monophonic)");
    // The lane clash is still in these arguments, so the expected message also shows that field
    // types are checked before the steps are.
    lanes["patternNumber"] = 300;
    EXPECT_EQ(error(call("po32_render_pattern", lanes)), "invalid value: integer `300`, expected u8 for `patternNumber`");
    EXPECT_EQ(error(call("po32_decode_transfer", {{"samples", json::array()}, {"sampleRate", 44100}})),
              "no samples to decode");
    // One second of silence is a valid request, so the refusal comes from the decoder with its
    // status, not from the argument checks.
    EXPECT_EQ(error(call("po32_decode_transfer", {{"samples", std::vector<float>(44100, 0.0f)}, {"sampleRate", 44100}})),
              "decode_f32 failed (status -4)");
}

TEST_F(Po32Commands, RecordingCutBeforeTheStateAnswersThePatches) {
    json args = {{"instruments", {sound(1), sound(2)}}, {"patterns", {{{"patternNumber", 0}, {"steps", json::array()}}}},
                 {"tempo", 120}, {"swingTimes12", 0}, {"patternChain", nullptr}, {"sampleRate", 44100}};
    auto samples = pcm("po32_render_snapshot", args);
    // Preamble and sync, then four patch packets of 48 bytes: cut a little after them.
    const double samples_per_byte = 8 * 44100 / 1201.923076923077;
    // One byte lasts 8 * 44100 / 1201.923, about 293.53 samples, so the 330 bytes kept come to
    // 96,864 samples. The 10 bytes past the patches end inside the pattern packet, which therefore
    // cannot be read.
    samples.resize(static_cast<std::size_t>((128 + 4 * 48 + 10) * samples_per_byte));
    json decoded = decode(samples);
    ASSERT_FALSE(decoded.is_null());
    EXPECT_EQ(decoded["done"], false);
    EXPECT_EQ(decoded["patches"].size(), 4u);
    EXPECT_TRUE(decoded["patterns"].empty());
    EXPECT_TRUE(decoded["state"].is_null());
}

TEST_F(Po32Commands, RawSampleBodyGivesTheSameDecodeAsTheJsonArray) {
    auto samples = pcm("po32_render_kit", {{"instruments", {sound(4)}}, {"sampleRate", 44100}});
    Request raw;
    raw.name = "po32_decode_transfer";
    raw.body_is_raw = true;
    raw.body = pcm_response(samples).bytes;
    // A raw body holds nothing but samples, so the rate has to travel as a header.
    raw.set_header("sampleRate", "44100");
    Response response = dispatcher.call(std::move(raw));
    ASSERT_TRUE(std::holds_alternative<JsonAnswer>(response)) << error(response);
    EXPECT_EQ(json::parse(std::get<JsonAnswer>(response).value.dump()), decode(samples));
}

TEST_F(Po32Commands, SynthAndPresetCommands) {
    json silent = params_json(0.1);
    silent["level"] = 0;
    auto hit = pcm("po32_synth_hit", {{"params", silent}, {"velocity", 100}, {"sampleRate", 44100}});
    // A silent sound still answers one zero sample rather than an empty buffer.
    EXPECT_EQ(hit, std::vector<float>{0.0f});
    EXPECT_EQ(error(call("po32_synth_hit", {{"params", silent}, {"velocity", 128}, {"sampleRate", 44100}})),
              "velocity out of range (0..127)");
    // A negative velocity gets the same range message as one that is too high, not a type error
    // like the pattern number of 300 above.
    EXPECT_EQ(error(call("po32_synth_hit", {{"params", silent}, {"velocity", -1}, {"sampleRate", 44100}})),
              "velocity out of range (0..127)");

    Response saw = call("po32_parse_mtdrum", {{"text", "OscWave: Saw\n"}});
    ASSERT_TRUE(std::holds_alternative<JsonAnswer>(saw)) << error(saw);
    const auto &record = std::get<JsonAnswer>(saw).value;
    // This reads the answer's own value without the trip through text, so the order of the keys is
    // kept and can be checked.
    EXPECT_EQ(record.begin().key(), "oscWave");
    // Saw is stored as 1, and fields the text does not mention come out as 0.
    for (const auto &[key, value] : record.items()) EXPECT_EQ(value.get<double>(), key == "oscWave" ? 1.0 : 0.0) << key;
    EXPECT_EQ(error(call("po32_parse_mtdrum", {{"text", "Nothing: here\n"}})), "mtdrum parse failed (status -5)");
}
