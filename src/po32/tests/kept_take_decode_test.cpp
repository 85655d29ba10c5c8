// The decode commands reading a recording this process keeps, named by a header, instead of
// samples in the request: the answer must be the one the same samples give as a body.
#include "po32/commands.h"
#include "po32/json_forms.h"

#include "commands/dispatcher.h"
#include "commands/kept_takes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace voltane;
using namespace voltane::commands;
using nlohmann::json;

namespace {

// The kit's render, the fake's takes and the sampleRate headers must all agree on this rate, or
// equal samples could decode differently.
constexpr double kRate = 44100;

// Takes kept as mono samples, read the way the capture service reads its own.
class FakeKeptTakes : public KeptTakes {
  public:
    std::map<std::uint32_t, std::vector<float>> takes;

    // The end frame is exclusive, so 1000-1500 gives 500 samples; without a span the whole take is
    // given. The start must not lie past the end, which isn't checked here.
    Result<SampleInput> first_channel(const KeptTakeRef &take) const override {
        auto found = takes.find(take.id);
        if (found == takes.end()) return fail("audio take " + std::to_string(take.id) + " is gone");
        const FrameSpan frames = take.frames.value_or(FrameSpan{0, found->second.size()});
        if (frames.end > found->second.size()) return fail(std::string("outside"));
        return SampleInput{{found->second.begin() + long(frames.start), found->second.begin() + long(frames.end)}, kRate};
    }
};

// The last of the 21 keys gets base + 0.6, so the bases 0.1 and 0.2 used below stay under 1.
json params(double base) {
    json out = json::object();
    for (std::size_t k = 0; k < po32::kParamKeys.size(); k++) out[po32::kParamKeys[k]] = base + 0.03 * k;
    return out;
}

// Renders one kit through the dispatcher and keeps its samples in `transfer`, from which the tests
// cut both their kept takes and their request bodies.
class KeptTakeDecode : public ::testing::Test {
  protected:
    KeptTakeDecode() {
        po32::register_commands(table);
        // The state and the fixture share the fake, so takes a test adds later are seen by the
        // commands.
        state.provide<KeptTakes>(kept);
        json instruments = json::array();
        for (int i = 1; i <= 3; i++) instruments.push_back({{"instrument", i}, {"left", params(0.1)}, {"right", params(0.2)}});
        Request render;
        render.name = "po32_render_kit";
        render.args = {{"instruments", instruments}, {"sampleRate", 44100}};
        const Response rendered = dispatcher.call(std::move(render));
        const auto &bytes = std::get<BytesAnswer>(rendered).bytes;
        // The answer carries 32-bit floats as plain bytes, four to a sample. They are copied
        // because a byte buffer may not be read through a float pointer.
        transfer.resize(bytes.size() / 4);
        std::memcpy(transfer.data(), bytes.data(), bytes.size());
    }

    // A take holding `samples` after `lead` frames of low noise and before as many after.
    std::vector<float> take_around(const std::vector<float> &samples, std::size_t lead) const {
        // The samples begin at frame `lead`, so the span from lead to lead + samples.size() cuts
        // out exactly them.
        std::vector<float> take(lead, 0.001f);
        take.insert(take.end(), samples.begin(), samples.end());
        take.insert(take.end(), lead, -0.001f);
        return take;
    }

    // Errors become a string starting with "error: ", so one comparison serves both outcomes. Any
    // other kind of response makes std::get throw, which fails the test.
    json answer(Request request) {
        Response response = dispatcher.call(std::move(request));
        if (const auto *text = std::get_if<TextError>(&response)) return "error: " + text->message;
        return json::parse(std::get<JsonAnswer>(response).value.dump());
    }

    static Request raw(const std::string &name, std::vector<std::uint8_t> bytes, std::map<std::string, std::string> headers) {
        Request request;
        request.name = name;
        request.args = nullptr;
        request.body = std::move(bytes);
        request.body_is_raw = true;
        for (auto &[header, value] : headers) request.set_header(header, value);
        return request;
    }
    static Request body(const std::string &name, const std::vector<float> &samples, std::map<std::string, std::string> headers) {
        return raw(name, pcm_response(samples).bytes, std::move(headers));
    }
    // The body stays empty and no sampleRate is sent: samples and rate both come from the kept
    // take.
    static Request kept_ref(const std::string &name, const std::string &header, const std::string &value) {
        return raw(name, {}, {{header, value}});
    }

    CommandTable table;
    AppState state;
    WorkerPool pool{2};
    // Members are built in the order they are declared, so the table, state and pool have to stand
    // above the dispatcher that is given them.
    Dispatcher dispatcher{table, state, pool};
    std::shared_ptr<FakeKeptTakes> kept = std::make_shared<FakeKeptTakes>();
    std::vector<float> transfer;
};

} // namespace

TEST_F(KeptTakeDecode, AKeptTakeOrItsPartDecodesAsTheSameSamplesSentAsABody) {
    kept->takes[3] = take_around(transfer, 1000);
    const std::string span = "3:1000-" + std::to_string(1000 + transfer.size());
    const json from_body = answer(body("po32_decode_transfer", transfer, {{"sampleRate", "44100"}}));
    // Without this check two equal failures would pass the comparisons below.
    ASSERT_EQ(from_body["done"], true) << from_body;
    EXPECT_EQ(answer(kept_ref("po32_decode_transfer", "audio-take", span)), from_body);
    // The whole take includes the noise around the transfer, so it is compared with a body holding
    // that same noise and not with from_body.
    EXPECT_EQ(answer(kept_ref("po32_decode_transfer", "audio-take", "3")),
              answer(body("po32_decode_transfer", kept->takes[3], {{"sampleRate", "44100"}})));
}

TEST_F(KeptTakeDecode, KeptTakesMergeAsTheSameTakesSentBackToBack) {
    const std::vector<float> cut(transfer.begin(), transfer.begin() + long(transfer.size() / 2));
    kept->takes[4] = take_around(cut, 500);
    kept->takes[5] = transfer;
    std::vector<float> both = cut;
    both.insert(both.end(), transfer.begin(), transfer.end());
    // take-lengths counts samples and tells the command where the first take ends in the joined
    // body.
    const json from_body = answer(body("po32_decode_takes", both,
                                       {{"take-lengths", std::to_string(cut.size()) + "," + std::to_string(transfer.size())},
                                        {"sampleRate", "44100"}}));
    ASSERT_EQ(from_body["outcome"], "complete") << from_body;
    // One list mixes a part of a take with a whole one: the span strips the noise from take 4, and
    // 5 has none.
    EXPECT_EQ(answer(kept_ref("po32_decode_takes", "audio-takes", "4:500-" + std::to_string(500 + cut.size()) + ",5")),
              from_body);
}

TEST_F(KeptTakeDecode, ARefThatIsMalformedOrNotKeptFailsWithItsReason) {
    // No take is kept yet, and still the message is about the form of the reference, so parsing
    // comes before the lookup.
    for (const std::string value : {"", "x", "3:", "3:10", "3:10-", "-3", "3:10-20-30"})
        EXPECT_EQ(answer(kept_ref("po32_decode_transfer", "audio-take", value)),
                  "error: invalid value: string \"" + value +
                      "\", expected a kept take as ID or ID:START-END for `audio-take`")
            << value;
    // Take 3 isn't kept either, which shows that the order of the frames is checked before the
    // take is looked for.
    EXPECT_EQ(answer(kept_ref("po32_decode_transfer", "audio-take", "3:20-10")),
              "error: frames 20-10 of audio take 3 end before they start");
    EXPECT_EQ(answer(kept_ref("po32_decode_transfer", "audio-take", "9")), "error: audio take 9 is gone");
    kept->takes[5] = transfer;
    // One missing take fails the whole request, even though take 5 could be read.
    EXPECT_EQ(answer(kept_ref("po32_decode_takes", "audio-takes", "5,9")), "error: audio take 9 is gone");
    // The trailing comma leaves an empty last entry, which is refused as malformed and not
    // skipped.
    EXPECT_EQ(answer(kept_ref("po32_decode_takes", "audio-takes", "5,")),
              "error: invalid value: string \"\", expected a kept take as ID or ID:START-END for `audio-take`");

    // voltane-cli keeps no recordings.
    AppState nothing_kept;
    // The same command table works with a state that was given no KeptTakes. The reason then
    // differs from the "is gone" of a store that lacks the take.
    Dispatcher cli{table, nothing_kept, pool};
    Response response = cli.call(kept_ref("po32_decode_transfer", "audio-take", "1"));
    EXPECT_EQ(std::get<TextError>(response).message, "audio take 1 isn't kept: this program keeps no recordings");
}
