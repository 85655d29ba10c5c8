// The decoders of the library commands' request arguments: what they accept, every field of a
// full request as the front end sends it, the defaults of what is left out, and that every
// refusal names the argument path at fault.
#include "arguments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::plugin::args {
namespace {

/* The decoded value; a refusal fails the test with its message. */
template <class T> T accepted(const Decoded<T> &decoded) {
    // EXPECT is used because the ASSERT macros can only leave functions that return void.
    EXPECT_TRUE(decoded) << (decoded ? "" : decoded.error());
    // The default value lets the test run on after a refusal, so its later checks are reported
    // too.
    return decoded ? *decoded : T{};
}

/* The refusal's message; an accepted value fails the test. */
template <class T> std::string refusal(const Decoded<T> &decoded) {
    EXPECT_FALSE(decoded) << "accepted";
    // The empty string matches none of the expected messages, so a wrongly accepted value also
    // shows up in the comparison.
    return decoded ? std::string() : decoded.error();
}

/* `text` parsed and decoded at `path`; a refusal fails the test. */
template <class T, Decoder<T> decode> T from_text(const std::string &text, std::string_view path) {
    // The decoder is a template argument, which puts a comma inside the angle brackets. Calls
    // within EXPECT_EQ therefore need an extra pair of parentheses, or the preprocessor would
    // split them into two arguments.
    return accepted(decode(json::parse(text), path));
}

/* One member of each source shape, as sent and as decoded. */
const std::string members_json = R"([
    {"path": "kit.json", "role": "data", "source": {"move": "/home/u/kit.json"}},
    {"path": "a.wav", "role": "sample",
     "source": {"staged": "0f8fad5b-d9cb-469f-a165-70867728950e"}},
    {"path": "b.wav", "role": "sample", "source": {"file": "/tmp/b.wav"}}])";
// Has to match members_json in order and content, since the tests below build the sent text from
// one and the expected value from the other.
const std::vector<MemberInput> members = {
    {"kit.json", "data", {MemberSource::Type::Move, "/home/u/kit.json"}},
    {"a.wav", "sample", {MemberSource::Type::Staged, "0f8fad5b-d9cb-469f-a165-70867728950e"}},
    {"b.wav", "sample", {MemberSource::Type::File, "/tmp/b.wav"}},
};

TEST(RequestArguments, AnImportRequestIsReadWithItsDefaults) {
    // Every optional field is given a value other than its default, so a decoder that dropped one
    // would fail the comparison. The unknown key shows that extra keys are ignored.
    auto full = accepted(decode_import_request(json::parse(R"({
        "kind": "po32.kit", "name": "Kit",
        "members": [{"path": "kit.json", "role": "main", "source": {"staged": "u"}},
                    {"path": "a.wav", "role": "preview", "source": {"file": "/a.wav"}}],
        "metadata": {"bpm": 120}, "tags": ["x"], "completeness": "partial",
        "provenance": {"method": "pulled", "appId": "app", "appVersion": "2",
                       "deviceInstanceId": "d", "sourceLocator": "slot 1"},
        "onNameClash": "refuse", "unknownKey": 1})"),
                                               "request"));
    // The values are matched to the fields by position, so a change to the field order of
    // ImportRequest has to be followed here.
    const ImportRequest expected{"po32.kit",
                                 "Kit",
                                 {{"kit.json", "main", {MemberSource::Type::Staged, "u"}},
                                  {"a.wav", "preview", {MemberSource::Type::File, "/a.wav"}}},
                                 Json{{"bpm", 120}},
                                 {"x"},
                                 Completeness::Partial,
                                 {ProvenanceMethod::Pulled, "app", "2", "d", "slot 1"},
                                 OnNameClash::Refuse};
    EXPECT_EQ(full, expected);

    // Holds only what the decoder insists on. The member list must be there but may be empty, and
    // provenance can do without its device and source locator.
    auto minimal = accepted(decode_import_request(json::parse(R"({
        "kind": "k", "name": "n", "members": [],
        "provenance": {"method": "created", "appId": "a", "appVersion": "1"}})"),
                                                  "request"));
    // Metadata that is left out decodes to JSON null, not to an empty object.
    EXPECT_TRUE(minimal.metadata.is_null());
    EXPECT_TRUE(minimal.tags.empty());
    EXPECT_EQ(minimal.completeness, Completeness::Complete);
    EXPECT_EQ(minimal.on_name_clash, OnNameClash::KindRule);
    // The two optional provenance fields stay unset and do not turn into empty strings.
    EXPECT_EQ(minimal.provenance,
              (ProvenanceInput{ProvenanceMethod::Created, "a", "1", std::nullopt, std::nullopt}));
}

TEST(RequestArguments, AnAssetQueryAndUpdateAreReadWithTheirDefaults) {
    // An empty object is a valid query and equals a default-constructed one, so the decoder and
    // the struct have to agree on the defaults.
    EXPECT_EQ(accepted(decode_asset_query(json::object(), "query")), AssetQuery{});
    // Each text value is different, and so are offset 5 and limit 7, so two fields swapped by the
    // decoder would be noticed.
    auto sorted = accepted(decode_asset_query(
        json::parse(R"({"kind": "k", "search": "s", "tag": "t", "deviceInstanceId": "d",
                        "sort": "updated", "descending": true, "offset": 5, "limit": 7})"),
        "query"));
    EXPECT_EQ(sorted, (AssetQuery{"k", "s", "t", "d", AssetSort::Updated, true, 5, 7}));

    // A metadata of null decodes to nullopt, just like the name that is not sent at all. Only tags
    // is set in the result.
    auto update = accepted(
        decode_asset_update(json::parse(R"({"tags": ["a"], "metadata": null})"), "update"));
    EXPECT_EQ(update, (AssetUpdate{std::nullopt, std::vector<std::string>{"a"}, std::nullopt}));
}

TEST(RequestArguments, MemberSourcesTakeTheirThreeShapes) {
    struct Case {
        const char *source;
        MemberSource expected;
    };
    // In the last case file holds a number and is passed over. Then move is taken ahead of staged,
    // although staged comes first in the text.
    const Case cases[] = {
        {R"({"file": "/x/a.wav"})", {MemberSource::Type::File, "/x/a.wav"}},
        {R"({"move": "/x/a.wav"})", {MemberSource::Type::Move, "/x/a.wav"}},
        {R"({"staged": "u"})", {MemberSource::Type::Staged, "u"}},
        // The first of the three keys that holds a string decides.
        {R"({"staged": "u", "file": 3, "move": "/x/b.wav"})",
         {MemberSource::Type::Move, "/x/b.wav"}},
    };
    for (const Case &c : cases) {
        // Path and role are the same valid values in each case, so only the shape of the source
        // can make a difference.
        const json member = {
            {"path", "a.wav"}, {"role", "data"}, {"source", json::parse(c.source)}};
        EXPECT_EQ(accepted(decode_member_input(member, "member")),
                  (MemberInput{"a.wav", "data", c.expected}))
            << c.source;
    }
}

TEST(RequestArguments, BinRequestsAreReadFieldForField) {
    // The device id unassigned is expected back as it was sent. The restore target lists its
    // locator first and its slot second.
    const CaptureRequest capture{"po33.sound",         "Kick",  "unassigned",
                                 {"kick.wav", "A1"},   members, Json{{"bpm", 120}},
                                 Completeness::Partial};
    // The text stops right after the members key, so that the shared list can be joined on and the
    // last brace closes the object. Further keys go in front of members.
    EXPECT_EQ((from_text<CaptureRequest, decode_capture_request>(
                  R"({"kind": "po33.sound", "name": "Kick", "deviceInstanceId": "unassigned",
                      "restoreTarget": {"locator": "kick.wav", "slot": "A1"},
                      "metadata": {"bpm": 120}, "completeness": "partial", "members": )" +
                      members_json + "}",
                  "request")),
              capture);

    // One bank is read-only and the other is not, so a decoder that ignored readOnly would get one
    // of them wrong.
    const RestoreContext context{{"a.wav"},
                                 {"A1", "B2"},
                                 "dev-1",
                                 {{"A", {"A1", "A2"}, false}, {"F", {"F1"}, true}},
                                 OnSlotTaken::NextFreeSlot};
    EXPECT_EQ((from_text<RestoreContext, decode_restore_context>(
                  R"({"occupiedLocators": ["a.wav"], "occupiedSlots": ["A1", "B2"],
                      "connectedDeviceInstanceId": "dev-1",
                      "slotBanks": [{"id": "A", "slots": ["A1", "A2"], "readOnly": false},
                                    {"id": "F", "slots": ["F1"], "readOnly": true}],
                      "onSlotTaken": "next-free-slot"})",
                  "context")),
              context);

    // A legacy item of each body: an app item's origin, or a capture's device and target.
    LegacyEntry item;
    // The same item serves both halves of the test: first as an app item with an expiry time, then
    // changed into a device capture. The fields set here stay as they are for both.
    item.legacy_key = "kits/1";
    item.kind = "po32.kit";
    item.name = "Old";
    item.deleted_at = 5;
    item.expires_at = 9;
    item.pinned = true;
    item.members = members;
    item.body = AppOrigin{"kits", "1"};
    // Leaves the JSON object open after the members. Each body text below begins with a comma,
    // adds the keys of its own type and closes the object.
    const std::string legacy_common =
        R"({"legacyKey": "kits/1", "kind": "po32.kit", "name": "Old", "deletedAt": 5,
            "pinned": true, "members": )" +
        members_json;
    // The type key tells the decoder which body to read: app-item brings an origin, device-capture
    // a device id and a restore target.
    const std::string app_body = R"(, "expiresAt": 9, "type": "app-item",
        "origin": {"appStore": "kits", "recordId": "1"}})";
    // The path entries[0] only serves refusal messages, so it has no effect on the decoded value.
    EXPECT_EQ((from_text<LegacyEntry, decode_legacy_entry>(legacy_common + app_body, "entries[0]")),
              item);
    // The capture text has no expiresAt, so the 9 from the app item must be cleared or the
    // comparison would fail.
    item.expires_at.reset();
    // The target names a slot but no locator, which is why its first value is nullopt.
    item.body = LegacyCapture{"dev-1", {std::nullopt, "A1"}};
    const std::string capture_body = R"(, "type": "device-capture", "deviceInstanceId": "dev-1",
        "restoreTarget": {"slot": "A1"}})";
    EXPECT_EQ(
        (from_text<LegacyEntry, decode_legacy_entry>(legacy_common + capture_body, "entries[0]")),
        item);

    // Null metadata is expected back as a null Json. The last field has no key in the text and
    // stays unset.
    const AppItemRequest app_item{"po32.kit", "Kit",  {"kits", "kit-1"},
                                  members,    Json(), std::nullopt};
    EXPECT_EQ((from_text<AppItemRequest, decode_app_item_request>(
                  R"({"kind": "po32.kit", "name": "Kit", "metadata": null,
                      "origin": {"appStore": "kits", "recordId": "kit-1"}, "members": )" +
                      members_json + "}",
                  "request")),
              app_item);

    // The text has no serial, and the sighting is accepted with that field unset.
    const DeviceSighting sighting{"po33", "ko", "K.O!", std::nullopt};
    EXPECT_EQ((from_text<DeviceSighting, decode_device_sighting>(
                  R"({"familyId": "po33", "modelId": "ko", "name": "K.O!"})", "sighting")),
              sighting);
}

TEST(RequestArguments, BinRequestsFromTheFrontEndTakeTheirDefaults) {
    // Only onSlotTaken is sent. The lists come out empty and the connected device unset, so a
    // front end that knows of no device need not send placeholders.
    EXPECT_EQ(
        accepted(decode_restore_context(json::parse(R"({"onSlotTaken": "replace"})"), "context")),
        (RestoreContext{{}, {}, std::nullopt, {}, OnSlotTaken::Replace}));

    // A serial of null reads the same as a missing one, and the unknown key extra is ignored.
    auto sighting = accepted(decode_device_sighting(
        json::parse(
            R"({"familyId": "po32", "modelId": "tonic", "name": "T", "serial": null, "extra": 1})"),
        "sighting"));
    EXPECT_EQ(sighting, (DeviceSighting{"po32", "tonic", "T", std::nullopt}));

    auto banked = accepted(decode_restore_context(
        json::parse(R"({"onSlotTaken": "refuse", "slotBanks": [{"id": "A", "slots": ["A1"]}]})"),
        "context"));
    // A bank that does not say whether it is read-only counts as writable.
    EXPECT_EQ(banked.slot_banks, (std::vector<SlotBank>{{"A", {"A1"}, false}}));
}

TEST(RequestArguments, RefusalsNameThePathAtFault) {
    // Valid on its own, so the import case below is refused for its member source and not for a
    // missing provenance.
    const std::string provenance =
        R"("provenance": {"method": "created", "appId": "a", "appVersion": "1"})";
    // Both strings are ready before the loop starts: refused is filled by running the decoder
    // while the table is built. An input that is wrongly accepted is therefore reported by refusal
    // first.
    struct Case {
        std::string message;
        std::string refused;
    };
    // A path starts with the name handed to the decoder and grows with each level, so request, the
    // first member and its source give request.members[0].source. A missing field is named by its
    // own full path, while a wrong value is described first and its path follows after the word
    // for.
    const Case cases[] = {
        {"data did not match any variant of untagged enum MemberSource for "
         "`request.members[0].source`",
         refusal(decode_import_request(
             json::parse(R"({"kind": "k", "name": "n", )" + provenance +
                         R"(, "members": [{"path": "p", "role": "r", "source": {"link": "/x"}}]})"),
             "request"))},
        {"data did not match any variant of untagged enum MemberSource for `member.source`",
         refusal(decode_member_input(
             json::parse(R"({"path": "a.wav", "role": "data", "source": {"url": "http://x"}})"),
             "member"))},
        {"invalid value: string \"size\", expected one of `name`, `created`, `updated` for "
         "`query.sort`",
         refusal(decode_asset_query(json::parse(R"({"sort": "size"})"), "query"))},
        {"missing field `sighting.modelId`",
         refusal(decode_device_sighting(json::parse(R"({"familyId": "po32", "name": "T"})"),
                                        "sighting"))},
        {"invalid type: integer `3`, expected a string for `sighting.modelId`",
         refusal(decode_device_sighting(
             json::parse(R"({"familyId": "po32", "modelId": 3, "name": "T"})"), "sighting"))},
        {"invalid value: string \"overwrite\", expected one of `refuse`, `next-free-slot`, "
         "`replace` for `context.onSlotTaken`",
         refusal(
             decode_restore_context(json::parse(R"({"onSlotTaken": "overwrite"})"), "context"))},
        {"invalid value: string \"library\", expected one of `app-item`, `device-capture` for "
         "`entries[0].type`",
         refusal(decode_legacy_entry(
             json::parse(R"({"legacyKey": "k", "kind": "po32.kit", "name": "N", "deletedAt": 1,
                             "members": [], "type": "library"})"),
             "entries[0]"))},
        {"missing field `request.origin.recordId`",
         refusal(decode_app_item_request(
             json::parse(
                 R"({"kind": "k", "name": "n", "origin": {"appStore": "s"}, "members": []})"),
             "request"))},
    };
    // The checks do not stop the loop, so one run shows every message that differs.
    for (const Case &c : cases)
        EXPECT_EQ(c.refused, c.message);
}

} // namespace
} // namespace kestrel::plugin::args
