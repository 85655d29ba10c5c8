/*
 * Drives a Dispatcher through three small commands, checking answers, error texts and the thread a
 * handler runs on. Requests carry their arguments as JSON text in the body, so each call to the
 * pattern command covers parsing, decoding and the handler together. The last test needs no
 * dispatcher and checks the byte layout of a framed answer.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace voltane;
using namespace voltane::commands;

namespace {

struct PatternArgs {
    std::uint8_t pattern_number;
    std::uint8_t tempo;
};

// Fields are decoded in a fixed order and the first failure returns, so a request with two bad
// fields reports only patternNumber.
Result<PatternArgs> decode_pattern_args(const Request &request) {
    auto number = decode_field<std::uint8_t>(request.args, "", "patternNumber", decode_u8);
    if (!number) return fail(number.error());
    auto tempo = decode_field<std::uint8_t>(request.args, "", "tempo", decode_u8);
    if (!tempo) return fail(tempo.error());
    return PatternArgs{*number, *tempo};
}

// The text goes into body with body_is_raw left false and args at its default, so parsing is left
// to the dispatcher and malformed text can be tested too.
Request json_request(std::string name, std::string args_text) {
    Request request;
    request.name = std::move(name);
    request.body.assign(args_text.begin(), args_text.end());
    return request;
}

// Any other answer form yields a marker text, so a comparison fails with a readable message
// instead of std::get throwing.
std::string text_error(const Response &response) {
    const auto *error = std::get_if<TextError>(&response);
    return error ? error->message : "<not a text error>";
}

class DispatcherTest : public ::testing::Test {
  protected:
    DispatcherTest() {
        table.add("pattern", Runs::on_worker,
                  with_args<PatternArgs>(decode_pattern_args, [this](const PatternArgs &args, const Request &,
                                                                     AppState &) -> Response {
                      // Counts the handler's runs, which lets a test prove that refused arguments
                      // never got this far.
                      body_runs++;
                      return JsonAnswer{{{"patternNumber", args.pattern_number}, {"tempo", args.tempo}}};
                  }));
        table.add("throws", Runs::on_worker, [](const Request &, AppState &) -> Response {
            throw std::runtime_error("boom");
        });
        table.add("where", Runs::on_main_thread, [](const Request &, AppState &) -> Response {
            // A thread id has no JSON form, so its hash stands for it in the answer.
            return JsonAnswer{std::hash<std::thread::id>{}(std::this_thread::get_id())};
        });
    }

    // Members are built in declaration order, so table, state and pool must stay above the
    // dispatcher that is constructed from them. The commands are added in the constructor body,
    // after the dispatcher exists.
    CommandTable table;
    AppState state;
    WorkerPool pool{2};
    Dispatcher dispatcher{table, state, pool};
    // Atomic because the pattern handler is registered to run on a worker while the test reads the
    // count from its own thread.
    std::atomic<int> body_runs{0};
};

} // namespace

TEST_F(DispatcherTest, DecodesArgumentsAndAnswersJson) {
    auto response = dispatcher.call(json_request("pattern", R"({"patternNumber": 3, "tempo": 120, "extra": 1})"));
    ASSERT_TRUE(std::holds_alternative<JsonAnswer>(response)) << text_error(response);
    // The decoder doesn't read `extra`, so the unknown key is neither refused nor passed on.
    EXPECT_EQ(std::get<JsonAnswer>(response).value.dump(), R"({"patternNumber":3,"tempo":120})");
}

TEST_F(DispatcherTest, RefusesBadArgumentsBeforeTheBodyRuns) {
    struct Case {
        const char *args;
        const char *message;
    };
    // The cases fail at different stages: the repeated key while parsing, the top-level array
    // before any field is looked up, and the others in decode_u8 or decode_field.
    const Case cases[] = {
        {R"({"patternNumber": 300, "tempo": 1})", "invalid value: integer `300`, expected u8 for `patternNumber`"},
        {R"({"patternNumber": -1, "tempo": 1})", "invalid value: integer `-1`, expected u8 for `patternNumber`"},
        {R"({"patternNumber": 1.5, "tempo": 1})", "invalid type: floating point `1.5`, expected u8 for `patternNumber`"},
        {R"({"patternNumber": "1", "tempo": 1})", "invalid type: string \"1\", expected u8 for `patternNumber`"},
        {R"({"patternNumber": null, "tempo": 1})", "invalid type: null, expected u8 for `patternNumber`"},
        {R"({"tempo": 1})", "missing field `patternNumber`"},
        {R"({"patternNumber": 1, "tempo": 1, "tempo": 2})", "duplicate field `tempo`"},
        {R"([1, 2])", "invalid type: sequence, expected a map of named arguments for `arguments`"},
    };
    for (const auto &c : cases) {
        auto response = dispatcher.call(json_request("pattern", c.args));
        EXPECT_EQ(text_error(response), c.message) << c.args;
    }
    auto truncated = dispatcher.call(json_request("pattern", R"({"patternNumber": )"));
    // rfind with position 0 can match only at the start, so this also shows that the library's
    // bracketed prefix is gone.
    EXPECT_EQ(text_error(truncated).rfind("parse error", 0), 0u) << text_error(truncated);
    // Must come before the valid call below, which does run the handler.
    EXPECT_EQ(body_runs.load(), 0);
    // 255 and 0 are the two ends of the u8 range, and both are accepted.
    auto edge = dispatcher.call(json_request("pattern", R"({"patternNumber": 255, "tempo": 0})"));
    EXPECT_TRUE(std::holds_alternative<JsonAnswer>(edge));
}

TEST_F(DispatcherTest, UnknownCommandIsNamed) {
    EXPECT_EQ(text_error(dispatcher.call(json_request("po32_nope", "{}"))), "unknown command `po32_nope`");
}

TEST_F(DispatcherTest, ExceptionsBecomeErrorAnswers) {
    EXPECT_EQ(text_error(dispatcher.call(json_request("throws", "{}"))), "throws failed: boom");
}

TEST_F(DispatcherTest, MainThreadCommandsRunOnTheDispatchingThread) {
    // An empty body is enough here, as this handler was added without with_args and reads no
    // arguments.
    auto response = dispatcher.call(json_request("where", ""));
    auto here = std::hash<std::thread::id>{}(std::this_thread::get_id());
    EXPECT_EQ(std::get<JsonAnswer>(response).value.get<std::size_t>(), here);
}

TEST(FramedAnswer, IsLengthPrefixedHeaderThenBody) {
    FramedAnswer answer{{{"ok", true}}, {1, 2, 3}};
    auto bytes = encode_framed(answer);
    const std::string header = R"({"ok":true})";
    // The header text has 11 characters, so the whole is 4 + 11 + 3 = 18 bytes.
    ASSERT_EQ(bytes.size(), 4 + header.size() + 3);
    EXPECT_EQ(bytes[0], header.size());
    // The OR is zero only if all three upper length bytes are zero.
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + header.size()), header);
    EXPECT_EQ(bytes.back(), 3);
}
