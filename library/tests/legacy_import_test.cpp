// Importing the application's older storage into the bin: once per legacy key, each item on
// its own, moved files put back when an import does not finish.
#include "kestrel/app_items.hpp"
#include "kestrel/fault.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/recycle.hpp"
#include "support/bin_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Runs recycle_import_legacy on a library on disk and checks what it leaves there. old_kit writes
// a source file and describes it as a move, run hands a batch to the import, and the tests compare
// the results with the library's entries, its markers and the files outside it. The legacy key
// ties these together: the entry stores it, and marker_id turns it into the id of the marker that
// points to the entry. Tests that call reopen() then check what survives on disk.
struct LegacyImport : BinTest {
    /* An old kit kept as a file that the import moves into the store. */
    LegacyEntry old_kit(std::string key, std::string file = "old-kit.json") {
        // Written on every call, so a second call with the same file name puts the source back
        // after an import took it. The key is part of the contents, which shows whose bytes a test
        // reads. This must come before the key is moved from below.
        write_file(outside_ / file, "old kit " + key);
        LegacyEntry legacy;
        legacy.legacy_key = std::move(key);
        legacy.kind = kit_kind;
        legacy.name = "Old kit";
        legacy.deleted_at = 1'600'000'000'000ULL;
        legacy.members = {move_input("kit.json", outside_ / file)};
        legacy.body = AppOrigin{"kits", "old-1"};
        return legacy;
    }

    std::vector<LegacyResult> run(const std::vector<LegacyEntry> &entries) {
        return recycle_import_legacy(lib(), entries);
    }
};

} // namespace

TEST_F(LegacyImport, SameKeyTwiceIsImportedOnce) {
    LegacyEntry legacy = old_kit("kits/old-1");
    // Only 500 seconds after deleted_at, far from thirty days, so the two expiry checks below
    // cannot both pass on the same value.
    legacy.expires_at = 1'600'000'500'000ULL;
    legacy.pinned = true;
    const auto first = run({legacy});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].outcome, LegacyOutcome::Imported);
    EXPECT_EQ(first[0].legacy_key, "kits/old-1");
    ASSERT_TRUE(first[0].entry_id.has_value());
    EXPECT_FALSE(fs::exists(outside_ / "old-kit.json")) << "the moved file is in the store now";

    const RecycleEntry &entry = lib().entries().at(*first[0].entry_id);
    EXPECT_EQ(entry.legacy_key, "kits/old-1");
    EXPECT_EQ(entry.deleted_at, legacy.deleted_at);
    // The bin counts its own thirty days from the deletion time; the expiry given by the old
    // storage is kept apart in import_expires_at.
    EXPECT_EQ(entry.expires_at, legacy.deleted_at + thirty_days_ms);
    EXPECT_EQ(entry.import_expires_at, legacy.expires_at);
    EXPECT_TRUE(entry.pinned);
    EXPECT_EQ(entry_members(entry).front().hash, tagged_hash("old kit kits/old-1"));
    const std::string marker = app_items::marker_id("kits/old-1");
    EXPECT_EQ(lib().markers().at(marker).entry_id, entry.id);

    // Asked again (the old storage still lists it), with its file back in place.
    const auto second = run({old_kit("kits/old-1")});
    EXPECT_EQ(second[0].outcome, LegacyOutcome::AlreadyImported);
    EXPECT_EQ(second[0].entry_id, first[0].entry_id);
    EXPECT_TRUE(fs::exists(outside_ / "old-kit.json")) << "an earlier import touches nothing";
    EXPECT_EQ(lib().entries().size(), 1u);
}

TEST_F(LegacyImport, EntryWithTheKeyRewritesAMissingMarker) {
    const auto first = run({old_kit("kits/old-1")});
    const std::string marker = app_items::marker_id("kits/old-1");
    // With the marker file gone, the key stored in the entry is the only trace of the import. The
    // import has to find it there and write the marker again.
    ASSERT_TRUE(fs::remove(root_ / "legacy" / (marker + ".json")));
    reopen();
    ASSERT_TRUE(lib().markers().empty());

    const auto again = run({old_kit("kits/old-1")});
    EXPECT_EQ(again[0].outcome, LegacyOutcome::AlreadyImported);
    EXPECT_EQ(again[0].entry_id, first[0].entry_id);
    EXPECT_EQ(lib().read_record<LegacyMarker>(marker)->value().entry_id, *first[0].entry_id);
}

TEST_F(LegacyImport, EachItemStandsAlone) {
    LegacyEntry no_key = old_kit("", "a.json");
    LegacyEntry unknown_device = old_kit("captures/1", "b.json");
    const std::string device = new_uuid();
    // A fresh id that no device has, so the lookup fails, while the literal "unassigned" below is
    // accepted without a device.
    unknown_device.body = LegacyCapture{device, {"kick.wav", std::nullopt}};
    LegacyEntry unassigned = old_kit("captures/2", "c.json");
    unassigned.body = LegacyCapture{"unassigned", {"snare.wav", "A3"}};
    LegacyEntry no_origin = old_kit("kits/2", "d.json");
    no_origin.body = AppOrigin{"kits", " "};
    LegacyEntry missing_copy = old_kit("kits/3", "e.json");
    // Second in the list, after the move of e.json, so this item has a file to give back when it
    // fails.
    missing_copy.members.push_back(file_input("gone.wav", outside_ / "gone.wav"));

    const auto results = run({no_key, unknown_device, unassigned, no_origin, missing_copy});
    ASSERT_EQ(results.size(), 5u);
    const std::pair<LegacyOutcome, std::string> expected[] = {
        {LegacyOutcome::Failed, "invalid request: a legacy entry needs a legacyKey"},
        {LegacyOutcome::Failed, "not found: device " + device},
        {LegacyOutcome::Imported, ""},
        {LegacyOutcome::Failed, "invalid request: an app item names its app store and record"},
        {LegacyOutcome::Failed, "not found: source " + (outside_ / "gone.wav").string()},
    };
    // Results are matched by index, so they must come back in request order. An item has either an
    // entry id or an error: only index 2 has the id.
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].outcome, expected[i].first) << i;
        EXPECT_EQ(results[i].error ? results[i].error->message : "", expected[i].second) << i;
        EXPECT_EQ(results[i].entry_id.has_value(), !results[i].error.has_value()) << i;
    }
    const auto &capture = std::get<DeviceCapture>(lib().entries().at(*results[2].entry_id).body);
    EXPECT_EQ(capture.device_instance_id, "unassigned");
    EXPECT_EQ(capture.restore_target, (RestoreTarget{"snare.wav", "A3"}));

    // The import that failed half-way put its moved file back and left no staging behind.
    EXPECT_EQ(read_file(outside_ / "e.json"), "old kit kits/3");
    EXPECT_TRUE(fs::is_empty(root_ / "staging" / "uploads"));
    for (const auto &item : fs::directory_iterator(root_ / "staging"))
        EXPECT_EQ(item.path().filename(), "uploads");
    EXPECT_EQ(lib().markers().size(), 1u);
}

TEST_F(LegacyImport, CrashKeepsTheMovedFileForTheNextOpen) {
    if (!fault::compiled_in)
        GTEST_SKIP() << "fault points are not compiled in";
    const LegacyEntry legacy = old_kit("kits/old-1");
    {
        ScopedFault crash("publish:before-link");
        const auto stopped = run({legacy});
        ASSERT_EQ(stopped[0].outcome, LegacyOutcome::Failed);
        // Unlike an ordinary failure, a fault leaves the moved file in staging, as a real crash
        // would.
        EXPECT_EQ(stopped[0].error->code, ErrorCode::Fault);
    }
    // The moved file now lives only in the op's staging folder: it must survive until recovery.
    ASSERT_FALSE(fs::exists(outside_ / "old-kit.json"));
    reopen();
    EXPECT_EQ(read_file(outside_ / "old-kit.json"), "old kit kits/old-1");
    EXPECT_TRUE(lib().entries().empty());
    EXPECT_TRUE(lib().markers().empty());

    // Reuses the same request, because calling old_kit again would rewrite the file and hide
    // whether recovery returned it.
    const auto retried = run({legacy});
    EXPECT_EQ(retried[0].outcome, LegacyOutcome::Imported);
}
