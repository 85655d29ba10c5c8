// JSON forms of the bin's, app items' and device register's requests and results: requests
// survive a round trip, results carry exactly the keys the front end reads, and bad input names
// the key at fault.
#include "kestrel/bin_forms.hpp"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

template <class T> T round_trip(const T &value) {
    auto back = from_json<T>(to_json(value));
    EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message);
    return back.ok() ? *back : T{};
}

const std::vector<MemberInput> members = {
    {"kit.json", "data", {MemberSource::Type::Move, "/home/u/kit.json"}},
    {"a.wav", "sample", {MemberSource::Type::Staged, "0f8fad5b-d9cb-469f-a165-70867728950e"}},
    {"b.wav", "sample", {MemberSource::Type::File, "/tmp/b.wav"}},
};

} // namespace

TEST(BinForms, RequestsSurviveARoundTrip) {
    const CaptureRequest capture{"po33.sound",         "Kick",  "unassigned",
                                 {"kick.wav", "A1"},   members, Json{{"bpm", 120}},
                                 Completeness::Partial};
    EXPECT_EQ(round_trip(capture), capture);

    const RestoreContext context{{"a.wav"},
                                 {"A1", "B2"},
                                 "dev-1",
                                 {{"A", {"A1", "A2"}, false}, {"F", {"F1"}, true}},
                                 OnSlotTaken::NextFreeSlot};
    EXPECT_EQ(round_trip(context), context);

    LegacyEntry item;
    item.legacy_key = "kits/1";
    item.kind = "po32.kit";
    item.name = "Old";
    item.deleted_at = 5;
    item.expires_at = 9;
    item.pinned = true;
    item.members = members;
    item.body = AppOrigin{"kits", "1"};
    EXPECT_EQ(round_trip(item), item);
    item.expires_at.reset();
    item.body = LegacyCapture{"dev-1", {std::nullopt, "A1"}};
    EXPECT_EQ(round_trip(item), item);

    const AppItemRequest app_item{"po32.kit", "Kit",  {"kits", "kit-1"},
                                  members,    Json(), std::nullopt};
    EXPECT_EQ(round_trip(app_item), app_item);
    const DeviceSighting sighting{"po33", "ko", "K.O!", std::nullopt};
    EXPECT_EQ(round_trip(sighting), sighting);
}

TEST(BinForms, RequestsFromTheFrontEndTakeTheirDefaults) {
    auto context = from_json<RestoreContext>(Json::parse(R"({"onSlotTaken": "replace"})"));
    ASSERT_TRUE(context.ok());
    EXPECT_EQ(*context, (RestoreContext{{}, {}, std::nullopt, {}, OnSlotTaken::Replace}));

    auto sighting = from_json<DeviceSighting>(Json::parse(
        R"({"familyId": "po32", "modelId": "tonic", "name": "T", "serial": null, "extra": 1})"));
    ASSERT_TRUE(sighting.ok());
    EXPECT_EQ(sighting->serial, std::nullopt);

    auto bank = from_json<SlotBank>(Json::parse(R"({"id": "A", "slots": ["A1"]})"));
    ASSERT_TRUE(bank.ok());
    EXPECT_FALSE(bank->read_only);
}

TEST(BinForms, BadRequestsNameTheKey) {
    struct Case {
        const char *json;
        const char *message;
    };
    const Case cases[] = {
        {R"({"familyId": "po32", "name": "T"})", "json: missing field `modelId`"},
        {R"({"familyId": "po32", "modelId": 3, "name": "T"})", "json: modelId: expected a string"},
    };
    for (const Case &c : cases) {
        auto sighting = from_json<DeviceSighting>(Json::parse(c.json));
        ASSERT_FALSE(sighting.ok()) << c.json;
        EXPECT_EQ(sighting.error().message, c.message);
    }
    auto context = from_json<RestoreContext>(Json::parse(R"({"onSlotTaken": "overwrite"})"));
    ASSERT_FALSE(context.ok());
    EXPECT_EQ(context.error().message, "json: onSlotTaken: unknown variant \"overwrite\"");
    auto legacy = from_json<LegacyEntry>(Json::parse(
        R"({"legacyKey": "k", "kind": "po32.kit", "name": "N", "deletedAt": 1, "members": [],
            "type": "library"})"));
    ASSERT_FALSE(legacy.ok());
    EXPECT_EQ(legacy.error().message, "json: type: unknown variant \"library\"");
    auto item = from_json<AppItemRequest>(
        Json::parse(R"({"kind": "k", "name": "n", "origin": {"appStore": "s"}, "members": []})"));
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error().message, "json: origin: missing field `recordId`");
}

TEST(BinForms, ResultsCarryExactlyTheirKeys) {
    RestorePlan refused;
    refused.reason = RefusalReason::SlotOccupied;
    refused.next_free_slot = "A3";
    EXPECT_EQ(to_json(refused).dump(),
              R"({"outcome":"refused","reason":"slot-occupied","nextFreeSlot":"A3"})");

    const BinDeleteReport deleted{{"a"}, {"h"}, {"p"}, {"n"}, 2, 10};
    EXPECT_EQ(to_json(deleted).dump(),
              R"({"deleted":["a"],"held":["h"],"pinned":["p"],"notFound":["n"],)"
              R"("objectsRemoved":2,"bytesFreed":10})");
    EXPECT_EQ(to_json(BinDeleteReport{}).dump(),
              R"({"deleted":[],"held":[],"pinned":[],"notFound":[],"objectsRemoved":0,)"
              R"("bytesFreed":0})");
    EXPECT_EQ(to_json(PurgeReport{{"a"}, {}}).dump(), R"({"purged":["a"],"held":[]})");

    const LegacyResult imported{"kits/1", LegacyOutcome::AlreadyImported, "e-1", std::nullopt};
    EXPECT_EQ(to_json(imported).dump(),
              R"({"legacyKey":"kits/1","outcome":"already-imported","entryId":"e-1"})");
    const LegacyResult failed{"", LegacyOutcome::Failed, std::nullopt,
                              Error::make(ErrorCode::Invalid, "a legacy entry needs a legacyKey")};
    EXPECT_EQ(to_json(failed).dump(),
              R"({"legacyKey":"","outcome":"failed","error":{"code":"invalid",)"
              R"("message":"invalid request: a legacy entry needs a legacyKey"}})");
}
