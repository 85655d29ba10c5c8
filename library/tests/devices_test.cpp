// The device register: sightings find a device again by its serial, binds and renames, and the
// field rules every device text passes.
#include "kestrel/devices.hpp"
#include "kestrel/ids.hpp"
#include "support/library_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// The members depend on each other in declaration order: the library opens at `root`, which lies
// in `dir`, and runs on `clock`. They are destroyed in reverse, so the library closes before its
// folder goes.
struct DevicesTest : ::testing::Test {
    TempDir dir;
    FakeClock clock;
    fs::path root = dir.path() / "library";
    Opened opened = open_ok(root, clock);
    Library &lib = *opened.library;

    // Reports one sighting and returns the device it resolved to. A failure is recorded and gives
    // an empty device, so later checks in the test may fail as a consequence.
    DeviceInstance sight(std::string family, std::string model, std::string name,
                         std::optional<std::string> serial) {
        auto device = device_sighted(lib, DeviceSighting{std::move(family), std::move(model),
                                                         std::move(name), std::move(serial)});
        EXPECT_TRUE(device.ok()) << device.error().message;
        return device.ok() ? *device : DeviceInstance{};
    }
};

struct RequiredCase {
    const char *value;
    const char *trimmed; /* nullptr: refused */
};

// Trimming comes before the control character check at the ends, so " \t " is refused as blank,
// while the tab inside "a\tb" is refused as a control character. Non-ASCII letters pass unchanged.
const RequiredCase required_cases[] = {
    {"K.O!", "K.O!"},
    {"  Studio  ", "Studio"},
    {"\u3000Tonic\u00a0", "Tonic"}, // ideographic and no-break spaces are white space too
    {"", nullptr},
    {" \t ", nullptr},
    {"a\tb", nullptr},
    {"a\x7f", nullptr},
    {"a\u0085b", nullptr}, // a C1 control character
    {"caf\u00e9", "caf\u00e9"},
};

} // namespace

TEST(DeviceFields, AreTrimmedAndRefusedWhenBlankOrControl) {
    for (const RequiredCase &c : required_cases) {
        auto result = devices::required("modelId", c.value);
        if (c.trimmed) {
            ASSERT_TRUE(result.ok()) << c.value;
            EXPECT_EQ(*result, c.trimmed);
        } else {
            ASSERT_FALSE(result.ok()) << c.value;
            EXPECT_EQ(result.error().code, ErrorCode::Invalid);
            EXPECT_EQ(result.error().message,
                      "invalid request: modelId is empty or has a control character");
        }
    }
}

TEST_F(DevicesTest, SightingWithoutAUsableSerialIsTransient) {
    for (std::optional<std::string> serial :
         {std::optional<std::string>(), std::optional<std::string>("   ")}) {
        // A serial of three spaces trims to nothing and is treated like a missing one. The padded
        // family shows that the other fields are trimmed even when the device is not kept.
        DeviceInstance device = sight(" po33 ", "ko", "K.O!", serial);
        EXPECT_EQ(device.id, "unassigned");
        EXPECT_EQ(device.identity, DeviceIdentity::Unresolved);
        EXPECT_EQ(device.family_id, "po33");
        EXPECT_EQ(device.serial, std::nullopt);
        EXPECT_EQ(device.created_at, clock.now());
        EXPECT_EQ(device.last_seen_at, clock.now());
    }
    // Neither the list nor the folder gains a record, so repeated sightings without a serial
    // cannot fill the register.
    EXPECT_TRUE(devices_list(lib).empty());
    EXPECT_TRUE(fs::is_empty(root / "devices"));
}

TEST_F(DevicesTest, SerialFindsTheDeviceAgainAcrossModelsButNotAcrossFamilies) {
    // The serial is stored trimmed, which is what lets the plain "SN-7" sighted below match it.
    const DeviceInstance first = sight("po33", "ko", "K.O!", " SN-7 ");
    EXPECT_EQ(first.identity, DeviceIdentity::Verified);
    EXPECT_EQ(first.serial, "SN-7");
    EXPECT_TRUE(is_canonical_uuid(first.id));

    // Renames before the next sighting, which reports "K.O! II": the sighting must update the
    // model and the time but leave this name alone.
    auto renamed = device_rename(lib, first.id, "  Studio  ");
    ASSERT_TRUE(renamed.ok());
    EXPECT_EQ(renamed->name, "Studio");

    clock.advance(60'000);
    const DeviceInstance again = sight("po33", "ko-plus", "K.O! II", "SN-7");
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.model_id, "ko-plus");
    EXPECT_EQ(again.name, "Studio") << "the user's name stays";
    EXPECT_EQ(again.created_at, first.created_at);
    EXPECT_EQ(again.last_seen_at, clock.now());

    // The serial is matched within a family, so SN-7 in po32 is a different device from SN-7 in
    // po33.
    const DeviceInstance other_family = sight("po32", "tonic", "Tonic", "SN-7");
    EXPECT_NE(other_family.id, first.id);

    // What the register holds survives a restart.
    opened.library.reset();
    // `lib` refers to the library just destroyed, so the list has to be read through the reopened
    // one. `again` comes first because it kept the creation time of the first sighting, a minute
    // before the other device.
    Opened reopened = open_ok(root, clock);
    EXPECT_EQ(devices_list(*reopened.library), (std::vector<DeviceInstance>{again, other_family}));
}

TEST_F(DevicesTest, SameModelIsPreferredWhenTwoDevicesShareASerial) {
    // Both records are written directly, since sighting SN-1 twice in the same family would find
    // the first device again instead of making a second.
    DeviceInstance one = new_device(lib, "po33", "ko", "One", "SN-1", DeviceIdentity::Verified);
    DeviceInstance two =
        new_device(lib, "po33", "ko-plus", "Two", "SN-1", DeviceIdentity::Verified);
    ASSERT_TRUE(lib.put_device(one).ok());
    ASSERT_TRUE(lib.put_device(two).ok());
    // The two models are asked for in turn, so a lookup that simply took the first or the last
    // match would fail one of the lines.
    EXPECT_EQ(sight("po33", "ko-plus", "x", "SN-1").id, two.id);
    EXPECT_EQ(sight("po33", "ko", "x", "SN-1").id, one.id);
}

TEST_F(DevicesTest, EveryBindMakesANewUserBoundDevice) {
    auto a = device_bind(lib, "po32", "tonic", "My tonic");
    auto b = device_bind(lib, "po32", "tonic", "My tonic");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(a->identity, DeviceIdentity::UserBound);
    EXPECT_EQ(a->serial, std::nullopt);

    auto blank = device_bind(lib, "po32", "tonic", " ");
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error().message, "invalid request: name is empty or has a control character");
    // With three blank fields the error names familyId, the first of them.
    auto no_family = device_bind(lib, "", "", "");
    ASSERT_FALSE(no_family.ok());
    EXPECT_EQ(no_family.error().message,
              "invalid request: familyId is empty or has a control character")
        << "fields are checked in order";
    // Just the two successful binds are registered; the refused ones leave nothing behind.
    EXPECT_EQ(devices_list(lib).size(), 2u);
}

TEST_F(DevicesTest, RenameKeepsEverythingElseAndRefusesBadNames) {
    const DeviceInstance device = sight("po33", "ko", "K.O!", "SN-1");
    // Without this step a rename that wrongly touched `last_seen_at` would write the same time and
    // go unnoticed.
    clock.advance(5);
    auto tab = device_rename(lib, device.id, "Stu\tdio");
    ASSERT_FALSE(tab.ok());
    EXPECT_EQ(tab.error().code, ErrorCode::Invalid);

    auto renamed = device_rename(lib, device.id, "Studio");
    ASSERT_TRUE(renamed.ok());
    DeviceInstance expected = device;
    expected.name = "Studio";
    EXPECT_EQ(*renamed, expected) << "lastSeenAt is not a sighting";
    EXPECT_EQ(lib.read_record<DeviceInstance>(device.id)->value(), expected);

    const std::string missing = new_uuid();
    auto unknown = device_rename(lib, missing, "Studio");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().code, ErrorCode::NotFound);
    EXPECT_EQ(unknown.error().message, "not found: device " + missing);
}

TEST_F(DevicesTest, ListIsInCreationOrderThenById) {
    const Millis start = clock.now();
    // The newest device is registered first and the clock is then set back, so insertion order
    // differs from creation order. The other two share one creation time, which leaves their ids
    // to decide.
    clock.set(start + 10);
    const DeviceInstance late = sight("po33", "ko", "Late", "SN-3");
    clock.set(start);
    const DeviceInstance a = sight("po33", "ko", "A", "SN-1");
    const DeviceInstance b = sight("po33", "ko", "B", "SN-2");
    // Ids are generated at run time, so the expected order of the tied pair has to be worked out
    // here.
    const bool a_first = a.id < b.id;
    EXPECT_EQ(devices_list(lib),
              (std::vector<DeviceInstance>{a_first ? a : b, a_first ? b : a, late}));
}
