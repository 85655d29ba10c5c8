// Planning a device restore: every rule, in the order they decide, checked on the plan's JSON
// form as the front end receives it.
#include "kestrel/bin_forms.hpp"
#include "kestrel/recycle.hpp"
#include "support/bin_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

// The table below stands outside the fixture class, so the kind names are brought out of it here
// to keep the rows short.
constexpr const char *kit_kind = BinTest::kit_kind, *sound_kind = BinTest::sound_kind,
                     *pattern_kind = BinTest::pattern_kind;

namespace {

// Which device is plugged in, seen from the capture: its own, a different known one, or none.
enum class Connected { Same, Other, Nothing };

// One planning situation with the plan it must give. The two members with defaults come last, so
// that only the rows about connection and assignment need to state them.
struct PlanCase {
    const char *what;
    const char *kind;
    RestoreTarget target;
    std::vector<std::string> occupied_slots;
    std::vector<std::string> occupied_locators;
    OnSlotTaken on_slot_taken;
    // Compared as text, so the order of the keys counts, and so does leaving a key out: a full
    // bank gives "slot-occupied" without any "nextFreeSlot".
    const char *plan; /* compact JSON */
    Connected connected = Connected::Same;
    bool unassigned = false;
};

const std::optional<std::string> none;
constexpr OnSlotTaken refuse = OnSlotTaken::Refuse, next_free = OnSlotTaken::NextFreeSlot,
                      replace = OnSlotTaken::Replace;

/* Bank A and bank B are writable; bank F holds factory sounds. */
std::vector<SlotBank> banks() {
    // The order matters. A slot taken in a writable bank is replaced by one from the same bank,
    // searching onwards and then from its start: with A2 to A4 taken, A3 leads to A1. A read-only
    // slot searches the writable banks in this order, so with bank A full, F1 leads to B1.
    return {{"A", {"A1", "A2", "A3", "A4"}, false},
            {"F", {"F1", "F2"}, true},
            {"B", {"B1", "B2"}, false}};
}

// One case a line (or two): the table reads as the rules do.
// clang-format off
const PlanCase plan_cases[] = {
    {"unknown kind", "po99.thing", {none, "A1"}, {}, {}, refuse,
     R"({"outcome":"refused","reason":"unknown-kind"})"},
    {"no target", sound_kind, {none, none}, {}, {}, refuse,
     R"({"outcome":"refused","reason":"no-target"})"},
    {"capture never assigned", sound_kind, {none, "A1"}, {}, {}, refuse,
     R"({"outcome":"refused","reason":"device-not-connected"})", Connected::Same, true},
    {"another device connected", sound_kind, {none, "A1"}, {}, {}, refuse,
     R"({"outcome":"refused","reason":"device-not-connected"})", Connected::Other},
    {"nothing connected", sound_kind, {none, "A1"}, {}, {}, refuse,
     R"({"outcome":"refused","reason":"device-not-connected"})", Connected::Nothing},
    {"free slot", sound_kind, {none, "A2"}, {"A1"}, {}, refuse,
     R"({"outcome":"original","name":"Captured","target":{"slot":"A2"}})"},
    {"taken slot refused, next free after it", sound_kind, {none, "A2"}, {"A2"}, {}, refuse,
     R"({"outcome":"refused","reason":"slot-occupied","nextFreeSlot":"A3"})"},
    {"taken slot refused, next free wraps to the bank start", sound_kind, {none, "A3"},
     {"A2", "A3", "A4"}, {}, refuse,
     R"({"outcome":"refused","reason":"slot-occupied","nextFreeSlot":"A1"})"},
    {"taken slot refused, bank full", sound_kind, {none, "A3"}, {"A1", "A2", "A3", "A4"}, {},
     refuse, R"({"outcome":"refused","reason":"slot-occupied"})"},
    {"taken slot outside every bank refused", sound_kind, {none, "Z9"}, {"Z9"}, {}, refuse,
     R"({"outcome":"refused","reason":"slot-occupied"})"},
    {"taken slot replaced", sound_kind, {"kick.wav", "A2"}, {"A2"}, {}, replace,
     R"({"outcome":"replace","name":"Captured","target":{"locator":"kick.wav","slot":"A2"}})"},
    {"taken slot moves to the next free one", sound_kind, {"kick.wav", "A2"}, {"A2", "A3"}, {},
     next_free,
     R"({"outcome":"next-free-slot","name":"Captured","target":{"locator":"kick.wav","slot":"A4"},"fromReadOnly":false})"},
    {"taken slot, bank full", sound_kind, {none, "B1"}, {"B1", "B2"}, {}, next_free,
     R"({"outcome":"refused","reason":"no-free-slot"})"},
    {"taken slot outside every bank", sound_kind, {none, "Z9"}, {"Z9"}, {}, next_free,
     R"({"outcome":"refused","reason":"slot-occupied"})"},
    {"read-only slot goes to the first writable free slot", sound_kind, {none, "F1"},
     {"A1", "A2", "A3", "A4"}, {}, refuse,
     R"({"outcome":"next-free-slot","name":"Captured","target":{"slot":"B1"},"fromReadOnly":true})"},
    {"read-only slot, everything writable taken", sound_kind, {none, "F2"},
     {"A1", "A2", "A3", "A4", "B1", "B2"}, {}, replace,
     R"({"outcome":"refused","reason":"no-free-slot"})"},
    {"free locator", kit_kind, {"kits/Kick.wav", none}, {}, {"kits/Snare.wav"}, refuse,
     R"({"outcome":"original","name":"Captured","target":{"locator":"kits/Kick.wav"}})"},
    {"taken locator kept both, case folded", kit_kind, {"kits/Kick.wav", none}, {},
     {"KITS/KICK.WAV", "kits/kick 2.wav"}, refuse,
     R"({"outcome":"keep-both","target":{"locator":"kits/Kick 3.wav"}})"},
    {"taken locator kept both beside a free slot", kit_kind, {"Kick.wav", "A1"}, {},
     {"Kick.wav"}, refuse,
     R"({"outcome":"keep-both","target":{"locator":"Kick 2.wav","slot":"A1"}})"},
    {"locator differing in case in a case-sensitive kind", sound_kind, {"kick.wav", none}, {},
     {"Kick.wav"}, refuse,
     R"({"outcome":"original","name":"Captured","target":{"locator":"kick.wav"}})"},
    {"taken locator cut to the name limit", sound_kind, {"Long name.wav", none}, {},
     {"Long name.wav"}, refuse,
     R"({"outcome":"keep-both","target":{"locator":"Long n 2.wav"}})"},
    {"taken locator whose number no longer fits", sound_kind, {"a.longsuffix", none}, {},
     {"a.longsuffix"}, refuse, R"({"outcome":"refused","reason":"name-taken"})"},
    {"taken locator of a kind with fixed names", pattern_kind, {"p1", none}, {}, {"p1"}, refuse,
     R"({"outcome":"refused","reason":"name-taken"})"},
};
// clang-format on

class PlanRestore : public BinTest, public ::testing::WithParamInterface<PlanCase> {};

} // namespace

// The rows show the precedence. A read-only slot is moved even under "refuse", and with all
// writable slots taken it ends in "no-free-slot" even under "replace". A free slot does not settle
// the plan while the locator is taken: "Kick.wav" with A1 free becomes "Kick 2.wav" in A1.
TEST_P(PlanRestore, FirstRuleThatAppliesDecides) {
    const PlanCase &c = GetParam();
    const std::string device = add_device();
    // The device is registered and connected even for the unassigned row, so that row is refused
    // only because the capture belongs to no device.
    const RecycleEntry capture =
        add_capture(c.unassigned ? "unassigned" : device, c.target, {"captured"}, c.kind);

    RestoreContext context;
    context.occupied_slots = c.occupied_slots;
    context.occupied_locators = c.occupied_locators;
    context.slot_banks = banks();
    context.on_slot_taken = c.on_slot_taken;
    // Connected::Nothing matches neither branch and leaves the id unset. The other device is
    // registered too, so that row fails because the devices differ and not because the id is
    // unknown.
    if (c.connected == Connected::Same)
        context.connected_device_instance_id = device;
    else if (c.connected == Connected::Other)
        context.connected_device_instance_id = add_device("SN-other");

    auto plan = recycle_plan_restore(lib(), capture.id, context);
    ASSERT_TRUE(plan.ok()) << plan.error().message;
    EXPECT_EQ(to_json(*plan).dump(), c.plan);
}

INSTANTIATE_TEST_SUITE_P(Rules, PlanRestore, ::testing::ValuesIn(plan_cases),
                         [](const ::testing::TestParamInfo<PlanCase> &info) {
                             // Follows the naming rule of GoogleTest, letters, digits and
                             // underscores only, so rows must still differ once commas, full stops
                             // and blanks have become underscores.
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// An empty context is enough, because the type of the entry is refused before anything about the
// device is needed.
TEST_F(BinTest, OnlyADeviceCaptureHasARestorePlan) {
    const RecycleEntry kit = add_library_entry("Kit", {"kit"});
    auto plan = recycle_plan_restore(lib(), kit.id, RestoreContext{});
    ASSERT_FALSE(plan.ok());
    expect_error(plan.error(), ErrorCode::Invalid,
                 "invalid request: entry " + kit.id + " is not a device capture");
}

// Calls the naming function directly with made-up registrations, so the expected names don't
// depend on the limits of the kinds used in the table.
TEST(KeepBothLocator, NumbersTheFileNameOnlyAndGivesUpWhenTheNumberNoLongerFits) {
    // Without a limit the name is never cut. The second registration allows 5 bytes for the file
    // name.
    const KindRegistration plain{"k", "K", Relocation::KeepBoth, std::nullopt, false, false};
    const KindRegistration tight{"k", "K", Relocation::KeepBoth, 5u, false, false};
    // The set of taken names is empty and the result is numbered all the same: the function takes
    // it that the original name is in use, so the caller must check that first.
    EXPECT_EQ(keep_both_locator("a.b/c\\.hidden", plain, {}), "a.b/c\\.hidden 2")
        << "a leading full stop starts no extension; folders may hold full stops";
    // Only the last full stop starts the extension, so the number goes after "take.tar". As 2 is
    // taken, the count moves on to 3.
    EXPECT_EQ(keep_both_locator("take.tar.wav", plain, {"take.tar 2.wav"}), "take.tar 3.wav");
    // The ending " 2.x" needs 4 of the 5 bytes, which leaves one for the stem, so "abcdef" is cut
    // to "a". The folder "dir/" is not counted.
    EXPECT_EQ(keep_both_locator("dir/abcdef.x", tight, {}), "dir/a 2.x")
        << "the limit is on the file name, not on the folder";
    std::set<std::string> one_digit;
    // Takes "a 2.x" to "a 9.x", so the next number has two digits. " 10.x" alone fills the 5 bytes
    // and leaves no room for even one letter of the stem, so there is no name to offer.
    for (int n = 2; n <= 9; ++n)
        one_digit.insert("a " + std::to_string(n) + ".x");
    EXPECT_EQ(keep_both_locator("a.x", tight, one_digit), std::nullopt)
        << "\"a 10.x\" does not fit in five bytes";
}
