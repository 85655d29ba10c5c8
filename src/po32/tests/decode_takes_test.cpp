// Merging takes through the command layer: render transfers, record them (damaged, cut, or
// twice), decode the takes together.
#include "po32/commands.h"
#include "po32/json_forms.h"
#include "po32/take_merge.h"

#include "commands/dispatcher.h"

#include "support/damage.h"
#include "support/po32_frames.h"
#include "support/po32_signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace voltane;
using namespace voltane::commands;
using nlohmann::json;

namespace {

// A small snapshot: two sounds (four patch ends), two patterns and a state.
struct Snapshot {
    // Tests address packets by index: 0 and 1 are instrument 3 left and right, 2 and 3 are
    // instrument 9, 4 and 5 are patterns 4 and 11, and 6 is the state.
    std::vector<po32_packet> packets;
    // The frame is built anew on each call, so a payload edited beforehand is sent as genuine
    // content and decodes as a clean packet. Damage has to be done to the samples instead.
    std::vector<uint8_t> frame() const { return po32test::build_frame(packets); }
};

// The contents are drawn from the seed, then the instrument, side and pattern number are
// overwritten so that the packet keys are known. The same seed gives the same snapshot, which the
// raw body test relies on when it builds one twice.
Snapshot make_snapshot(uint32_t seed) {
    std::mt19937 rng(seed);
    Snapshot snapshot;
    for (uint8_t instrument : {3, 9})
        for (int side : {0, 1}) {
            po32_patch patch = po32test::random_patch(rng);
            patch.instrument = instrument;
            patch.side = side;
            snapshot.packets.push_back(po32test::encode(PO32_TAG_PATCH, &patch));
        }
    for (uint8_t number : {4, 11}) {
        po32_pattern pattern = po32test::random_pattern(rng);
        pattern.pattern_number = number;
        snapshot.packets.push_back(po32test::encode(PO32_TAG_PATTERN, &pattern));
    }
    po32_state state = po32test::random_state(rng);
    snapshot.packets.push_back(po32test::encode(PO32_TAG_STATE, &state));
    return snapshot;
}

// Some tests pass the rate of these samples as a literal 44100, so kRate has to stay at that
// value.
std::vector<float> record(const Snapshot &snapshot) { return po32test::render(snapshot.frame(), po32recovery::kRate); }

// The dispatcher is declared last because it is built from the three members above it, which must
// exist before it and outlive it.
class DecodeTakes : public ::testing::Test {
  protected:
    DecodeTakes() { po32::register_commands(table); }

    Response call(const std::string &name, const json &args) {
        Request request;
        request.name = name;
        request.args = args;
        return dispatcher.call(std::move(request));
    }

    // Returns null after recording a failure. The trip through text gives sorted keys, so a test
    // that checks key order has to read the JsonAnswer itself.
    static json answer(const Response &response) {
        if (const auto *json_answer = std::get_if<JsonAnswer>(&response)) return json::parse(json_answer->value.dump());
        if (const auto *text = std::get_if<TextError>(&response)) ADD_FAILURE() << text->message;
        else ADD_FAILURE() << "no JSON answer";
        return nullptr;
    }

    // Sends the recordings in the order given; the take numbers in the report are indexes into
    // this list, counted from 0.
    json takes(const std::vector<std::vector<float>> &recordings) {
        json list = json::array();
        for (const auto &samples : recordings) list.push_back({{"samples", samples}, {"sampleRate", po32recovery::kRate}});
        return answer(call("po32_decode_takes", {{"takes", list}}));
    }

    CommandTable table;
    AppState state;
    WorkerPool pool{2};
    Dispatcher dispatcher{table, state, pool};
};

json patch_key(int instrument, int side) { return {{"kind", "patch"}, {"instrument", instrument}, {"side", side}}; }

} // namespace

TEST_F(DecodeTakes, OneCleanTakeIsCompleteAndMatchesTheSingleDecode) {
    const Snapshot snapshot = make_snapshot(1);
    const auto samples = record(snapshot);
    json report = takes({samples});
    ASSERT_FALSE(report.is_null());
    EXPECT_EQ(report["outcome"], "complete");
    EXPECT_EQ(report["missing"], json::array());
    EXPECT_TRUE(report["refusal"].is_null());
    EXPECT_TRUE(report["noTransferTake"].is_null());
    EXPECT_EQ(report["overruledRepairs"], 0);
    // Seven packets are four patches, two patterns and the state, all read cleanly.
    EXPECT_EQ(report["takes"], json::array({{{"packets", 7}, {"clean", 7}, {"repaired", 0}, {"redemodulated", 0},
                                             {"ignored", 0}, {"gaps", json::array()}, {"reachedEnd", true}}}));
    json single = answer(call("po32_decode_transfer", {{"samples", samples}, {"sampleRate", po32recovery::kRate}}));
    const json &merged = report["decode"];
    EXPECT_EQ(merged["packetCount"], 7);
    EXPECT_EQ(merged["done"], true);
    EXPECT_TRUE(merged["recovery"].is_null());
    // Only the contents are compared with the single decode, not the two answers as a whole.
    for (const char *key : {"patches", "patterns", "state"}) EXPECT_EQ(merged[key], single[key]) << key;
    // The report's keys come in a fixed order.
    const Response ordered = call("po32_decode_takes", {{"takes", {{{"samples", samples}, {"sampleRate", 44100}}}}});
    ASSERT_TRUE(std::holds_alternative<JsonAnswer>(ordered));
    std::vector<std::string> keys;
    for (const auto &[key, value] : std::get<JsonAnswer>(ordered).value.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"outcome", "decode", "missing", "refusal", "noTransferTake", "takes",
                                              "overruledRepairs"}));
}

TEST_F(DecodeTakes, TakeCutAfterItsPatternsIsCompletedByASecondTake) {
    const Snapshot snapshot = make_snapshot(2);
    const auto whole = record(snapshot);
    auto cut = whole;
    const auto places = po32recovery::packet_places(snapshot.frame());
    po32recovery::cut(cut, places[6].first_bit + 40); // inside the state
    json report = takes({cut});
    EXPECT_EQ(report["outcome"], "incomplete");
    // The state was cut short, so it is known only as a hole after pattern 11, the last packet
    // read. Nothing was read beyond the hole, hence the null.
    EXPECT_EQ(report["missing"], json::array({{{"after", {{"kind", "pattern"}, {"number", 11}}}, {"before", nullptr}}}));
    EXPECT_EQ(report["decode"]["done"], false);
    EXPECT_EQ(report["decode"]["patterns"].size(), 2u);
    EXPECT_EQ(report["takes"][0]["reachedEnd"], false);
    ASSERT_EQ(report["takes"][0]["gaps"].size(), 1u);
    // The gap runs on to the end of the recording, so it has no end time.
    EXPECT_TRUE(report["takes"][0]["gaps"][0]["endSeconds"].is_null());

    // The same cut take is completed by the whole one, which supplies the state and closes the
    // hole.
    report = takes({cut, whole});
    EXPECT_EQ(report["outcome"], "complete");
    EXPECT_EQ(report["missing"], json::array());
    EXPECT_EQ(report["decode"]["packetCount"], 7);
    EXPECT_FALSE(report["decode"]["state"].is_null());
}

TEST_F(DecodeTakes, CleanCopiesThatDifferAreRefused) {
    const Snapshot first = make_snapshot(3);
    Snapshot second = first;
    // One bit is changed before framing, so both takes carry a clean copy of this patch with
    // different contents. Neither can be preferred, so the merge refuses and names the key.
    second.packets[2].payload[10] ^= 0x40; // instrument 9, side 0
    json report = takes({record(first), record(second)});
    EXPECT_EQ(report["outcome"], "refused");
    EXPECT_EQ(report["refusal"], (json{{"reason", "takesDisagree"}, {"key", patch_key(9, 0)}}));
    EXPECT_TRUE(report["decode"].is_null());
    EXPECT_EQ(report["missing"], json::array());
    // The figures for each take are still reported after a refusal, although there is no decode.
    EXPECT_EQ(report["takes"].size(), 2u);
    EXPECT_EQ(report["overruledRepairs"], 0);
}

TEST_F(DecodeTakes, PatternRepeatedWithOtherContentsInOneTakeIsRefused) {
    Snapshot snapshot = make_snapshot(4);
    po32_packet again = snapshot.packets[4]; // pattern 4
    // Either branch yields a value different from the old one. Byte 0 holds the pattern number and
    // is left alone, so the copy keeps the key of pattern 4.
    again.payload[1] = again.payload[1] == 0x01 ? 0x02 : 0x01;
    // Index 6 is the state, so the repeat goes in just before it, after both patterns. The refusal
    // needs no second take: one take contradicting itself is enough.
    snapshot.packets.insert(snapshot.packets.begin() + 6, again);
    json report = takes({record(snapshot)});
    EXPECT_EQ(report["outcome"], "refused");
    EXPECT_EQ(report["refusal"],
              (json{{"reason", "repeatedInTake"}, {"take", 0}, {"key", {{"kind", "pattern"}, {"number", 4}}}}));
}

TEST_F(DecodeTakes, SilentTakeEndsTheDecode) {
    const auto samples = record(make_snapshot(5));
    json report = takes({samples, std::vector<float>(44100, 0.0f), samples});
    EXPECT_EQ(report["outcome"], "noTransfer");
    EXPECT_EQ(report["noTransferTake"], 1);
    // Only the take before the silent one is reported; the good take after it does not rescue the
    // decode.
    EXPECT_EQ(report["takes"].size(), 1u);
    EXPECT_TRUE(report["decode"].is_null());
    EXPECT_TRUE(report["refusal"].is_null());
    EXPECT_EQ(report["missing"], json::array());
}

TEST_F(DecodeTakes, CleanCopyOverrulesARepairedOne) {
    const Snapshot first = make_snapshot(6);
    Snapshot second = first;
    // The edit makes this a different sound, and the symbol inverted below keeps its copy from
    // being clean. Without that damage there would be two differing clean copies, and the merge
    // would refuse.
    second.packets[1].payload[20] ^= 0x01; // instrument 3, side 1, a different sound
    auto damaged = record(second);
    const auto places = po32recovery::packet_places(second.frame());
    po32recovery::invert_symbol(damaged, places[1].first_bit + 150);
    json report = takes({record(first), damaged});
    EXPECT_EQ(report["outcome"], "complete");
    // The repair itself succeeds, but its result differs from the clean copy in the first take and
    // is set aside. The count records that, and the patches must equal those of the first take
    // alone.
    EXPECT_EQ(report["overruledRepairs"], 1);
    EXPECT_EQ(report["takes"][1]["repaired"], 1);
    json single = answer(call("po32_decode_transfer", {{"samples", record(first)}, {"sampleRate", 44100}}));
    EXPECT_EQ(report["decode"]["patches"], single["patches"]);
}

TEST_F(DecodeTakes, RawBodyCarriesSeveralTakes) {
    const auto a = record(make_snapshot(7));
    auto b = a;
    // Cutting at the start of packet 3 leaves three whole patches and gives the takes different
    // lengths, so a wrong split of the joined body would show.
    po32recovery::cut(b, po32recovery::packet_places(make_snapshot(7).frame())[3].first_bit);
    std::vector<float> both = a;
    both.insert(both.end(), b.begin(), b.end());
    Request raw;
    raw.name = "po32_decode_takes";
    raw.body_is_raw = true;
    raw.body = pcm_response(both).bytes;
    // The lengths count samples, not bytes, and follow the order in which the takes were joined.
    raw.set_header("take-lengths", std::to_string(a.size()) + "," + std::to_string(b.size()));
    raw.set_header("sampleRate", "44100, 44100");
    // Each call is given a copy, because the request is changed and sent again below.
    EXPECT_EQ(answer(dispatcher.call(Request(raw))), takes({a, b}));

    // One length and one rate still match in number, so the only thing wrong is the sum: the
    // samples of the second take are not accounted for.
    raw.set_header("take-lengths", std::to_string(a.size()));
    raw.set_header("sampleRate", "44100");
    const Response refused = dispatcher.call(Request(raw));
    const auto *error = std::get_if<TextError>(&refused);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "take-lengths add up to " + std::to_string(a.size()) + " samples but the body holds " +
                                  std::to_string(both.size()));
}

TEST_F(DecodeTakes, ArgumentErrors) {
    auto text = [&](const json &args) {
        Response response = call("po32_decode_takes", args);
        const auto *error = std::get_if<TextError>(&response);
        return error ? error->message : std::string("<no error>");
    };
    EXPECT_EQ(text({{"takes", json::array()}}), "no takes to decode");
    EXPECT_EQ(text(json::object()), "missing field `takes`");
    // The message gives the path of the missing field, including the index of the take.
    EXPECT_EQ(text({{"takes", {{{"samples", {0.0}}}}}}), "missing field `takes[0].sampleRate`");
}

// Merging recoveries directly: order, coverage and the refusals that need hand-made takes.
namespace {

using namespace voltane::po32;

// Byte 0 holds the instrument less one in its low four bits and the side above them, 0x10 for side
// 0 and 0x20 for side 1: instrument 2, side 1 gives 0x21. The fill covers the other 42 bytes, so
// two packets can share a key and still differ in content.
RecoveredPacket patch_packet(int instrument, int side, uint8_t fill, Obtained how = Obtained::clean) {
    RecoveredPacket packet;
    packet.tag = PO32_TAG_PATCH;
    packet.payload.assign(43, fill);
    packet.payload[0] = static_cast<uint8_t>((instrument - 1) | (side == 0 ? 0x10 : 0x20));
    packet.how = how;
    return packet;
}

// The tail flag says whether the take reached the end of the transfer; what is not set here keeps
// its default.
Recovery take_of(std::vector<RecoveredPacket> packets, std::vector<Gap> gaps, bool tail) {
    Recovery recovery;
    recovery.packets = std::move(packets);
    recovery.gaps = std::move(gaps);
    recovery.counters.found_tail = tail;
    return recovery;
}

} // namespace

TEST(TakeMerge, TwoTakesDamagedInDifferentPlacesJoin) {
    const auto a = patch_packet(1, 0, 1), b = patch_packet(1, 1, 2), c = patch_packet(2, 0, 3), d = patch_packet(2, 1, 4);
    // Take 0 lost the junction between b and c; take 1 lost its start and never saw a.
    std::vector<Recovery> takes = {take_of({a, b, c, d}, {{GapKind::skip, 0, 0, 2}}, true),
                                   take_of({b, c, d}, {{GapKind::skip, 0, 0, 0}}, true)};
    // Take 1 read b and c with nothing between them, which closes the hole in take 0, and take 0
    // supplies the a that take 1 lacks.
    MergeResult result = merge(takes);
    ASSERT_FALSE(result.refusal);
    ASSERT_EQ(result.merged.parts.size(), 4u);
    EXPECT_EQ(result.merged.parts[2].get().payload, c.payload);
    EXPECT_TRUE(result.merged.missing.empty());

    // Without take 1 the junction b-c is missing.
    result = merge(std::span(takes).first(1));
    ASSERT_FALSE(result.refusal);
    ASSERT_EQ(result.merged.missing.size(), 1u);
    EXPECT_EQ(result.merged.missing[0].after, packet_key(b.tag, b.payload));
    EXPECT_EQ(result.merged.missing[0].before, packet_key(c.tag, c.payload));
}

TEST(TakeMerge, ContradictoryOrdersAreRefused) {
    const auto a = patch_packet(1, 0, 1), b = patch_packet(1, 1, 2), c = patch_packet(2, 0, 3);
    // Both takes read their whole transfer, but in different orders.
    std::vector<Recovery> takes = {take_of({a, b, c}, {}, true), take_of({a, c, b}, {}, true)};
    MergeResult result = merge(takes);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->reason, Refusal::Reason::takes_disagree);
    EXPECT_TRUE(result.refusal->key);

    // Repaired copies that differ, with no clean copy to decide.
    takes = {take_of({patch_packet(1, 0, 1, Obtained::repaired)}, {}, true),
             take_of({patch_packet(1, 0, 9, Obtained::redemodulated)}, {}, true)};
    result = merge(takes);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->reason, Refusal::Reason::repairs_disagree);
    // The key depends on instrument and side, not on the fill, so either copy would give the same
    // one.
    EXPECT_EQ(result.refusal->key, packet_key(PO32_TAG_PATCH, patch_packet(1, 0, 1).payload));
}

TEST(TakeMerge, PacketKeys) {
    const std::vector<uint8_t> patch = {0x2F, 0, 0};
    // In 0x2F the low four bits are 15, which means instrument 16, and 0x20 marks side 1.
    EXPECT_EQ(packet_key(PO32_TAG_PATCH, patch), (PacketKey{KeyKind::patch, 16, 1}));
    // 0x3F has both side bits set, so it names no side and gets no key.
    EXPECT_FALSE(packet_key(PO32_TAG_PATCH, std::vector<uint8_t>{0x3F}));
    EXPECT_EQ(packet_key(PO32_TAG_PATTERN, std::vector<uint8_t>{7, 1}), (PacketKey{KeyKind::pattern, 7, 0}));
    // The key of a state includes its first payload byte, so states that differ there have
    // different keys.
    EXPECT_EQ(packet_key(PO32_TAG_STATE, std::vector<uint8_t>{0x80, 1}), (PacketKey{KeyKind::state, 0x80, 0}));
    EXPECT_FALSE(packet_key(PO32_TAG_KNOB, std::vector<uint8_t>{1, 2}));
    // An empty payload has no pattern number to read, so the result is no key rather than pattern
    // 0.
    EXPECT_FALSE(packet_key(PO32_TAG_PATTERN, std::vector<uint8_t>{}));
}
