// Restoring bin entries into the library: a deleted asset comes back as it was, app items and
// captures become new assets, and every refusal leaves the entry where it is.
#include "kestrel/assets.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/recycle.hpp"
#include "support/bin_fixture.hpp"

#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::testing;

namespace {

// Shares its id with the app named in `import` but has version 2.0.1 instead of 2.0.0, so a
// provenance that shows 2.0.1 can only have been written by the restore.
const AppIdentity app{"app.voltane.Voltane", "2.0.1"};

struct BinRestore : BinTest {
    // Runs the real upload and import path. A failed import is recorded with EXPECT and yields an
    // empty manifest, because the fatal ASSERT macros cannot be used in a function that returns a
    // value.
    AssetManifest import(std::string name, std::string content) {
        ImportRequest request;
        request.kind = kit_kind;
        request.name = std::move(name);
        request.members = {upload_input("kit.json", make_upload(lib(), content))};
        request.provenance = ProvenanceInput{ProvenanceMethod::Created, "app.voltane.Voltane",
                                             "2.0.0", std::nullopt, std::nullopt};
        auto imported = import_asset(lib(), request);
        EXPECT_TRUE(imported.ok()) << imported.error().message;
        return imported.ok() ? imported->asset : AssetManifest{};
    }

    RecycleEntry delete_one(const AssetManifest &asset) {
        auto entry = delete_asset(lib(), asset.id);
        EXPECT_TRUE(entry.ok()) << entry.error().message;
        return entry.ok() ? *entry : RecycleEntry{};
    }

    // Expects the restore to fail and checks that the entry is still listed, then hands the error
    // back so that the caller can compare code and message. An unexpected success has already
    // failed the test by then, and the empty Error merely lets it run on.
    Error refused(const std::string &entry_id, OnNameClash clash = OnNameClash::KindRule) {
        auto result = recycle_restore(lib(), entry_id, clash, app);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(lib().entries().contains(entry_id)) << "a refused restore keeps the entry";
        return result.ok() ? Error{} : result.error();
    }
};

} // namespace

TEST_F(BinRestore, DeletedAssetComesBackWithItsIdOnce) {
    const AssetManifest kit = import("Kit", "kit bytes");
    const RecycleEntry entry = delete_one(kit);
    // Moves time on so that the restore's `updated_at` differs from the one the import wrote;
    // otherwise an unchanged timestamp would pass as well.
    clock_.advance(1000);

    auto restored = recycle_restore(lib(), entry.id, OnNameClash::KindRule, app);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    // The whole manifest is compared with just `updated_at` replaced, so a restore that lost or
    // changed the id, name, members or the old provenance fails here.
    AssetManifest expected = kit;
    expected.updated_at = clock_.now();
    EXPECT_EQ(restored->asset, expected);
    EXPECT_EQ(restored->renamed_from, std::nullopt);
    EXPECT_EQ(lib().read_record<AssetManifest>(kit.id)->value(), expected);
    EXPECT_FALSE(lib().entries().contains(entry.id));
    EXPECT_EQ(lib().journal_list(false).back().kind, OpKind::RestoreFromBin);
    EXPECT_EQ(lib().journal_list(false).back().state, OpState::Committed);

    // The first restore consumed the entry, so a repeat finds nothing and cannot make a second
    // copy.
    auto twice = recycle_restore(lib(), entry.id, OnNameClash::KindRule, app);
    ASSERT_FALSE(twice.ok());
    expect_error(twice.error(), ErrorCode::NotFound, "not found: recycle entry " + entry.id);
}

TEST_F(BinRestore, AssetWhoseIdExistsAgainIsNotOverwritten) {
    const AssetManifest kit = import("Kit", "kit bytes");
    const RecycleEntry entry = delete_one(kit);
    // Writes a record straight under the deleted asset's id, which gives the state where the id is
    // in use while its entry is still in the bin.
    AssetManifest again = kit;
    again.name = "Something else";
    ASSERT_TRUE(lib().put_asset(again).ok());
    expect_error(refused(entry.id), ErrorCode::Invalid,
                 "invalid request: asset " + kit.id + " already exists");
    EXPECT_EQ(lib().assets().at(kit.id).name, "Something else");
}

TEST_F(BinRestore, TakenNameIsNumberedOrRefusedAsForAnImport) {
    // The first kit is deleted before the second is imported, so the clash arises at the restore
    // and not at the import.
    const RecycleEntry entry = delete_one(import("Kit", "old kit"));
    import("kit", "new kit"); // names of this kind compare without case

    // The refusal leaves the entry in place, which is why the same entry can be restored on the
    // next line under the other clash rule.
    expect_error(refused(entry.id, OnNameClash::Refuse), ErrorCode::NameTaken, "name taken: Kit");
    auto restored = recycle_restore(lib(), entry.id, OnNameClash::KindRule, app);
    ASSERT_TRUE(restored.ok());
    // The number is added to the entry's own spelling: "Kit" clashes with "kit" and becomes "Kit
    // 2", not "kit 2".
    EXPECT_EQ(restored->asset.name, "Kit 2");
    EXPECT_EQ(restored->renamed_from, "Kit");
}

TEST_F(BinRestore, AppItemBecomesANewAssetOnlyWhereItsKindAllows) {
    const RecycleEntry stays = add_app_entry({"patterns", "p-1"}, {"pattern"}, pattern_kind);
    expect_error(refused(stays.id), ErrorCode::Invalid,
                 "invalid request: entry " + stays.id +
                     " goes back to its app: use the app restore");

    const RecycleEntry item = add_app_entry({"kits", "kit-1"}, {"kit", "preview"});
    // Separates the restore time from the time the entry was made, so the timestamps checked below
    // must come from the restore.
    clock_.advance(7);
    auto restored = recycle_restore(lib(), item.id, OnNameClash::KindRule, app);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    const AssetManifest &asset = restored->asset;
    EXPECT_TRUE(is_canonical_uuid(asset.id));
    EXPECT_EQ(asset.kind, kit_kind);
    EXPECT_EQ(asset.name, item.name);
    EXPECT_EQ(asset.members, entry_members(item));
    EXPECT_TRUE(asset.tags.empty());
    EXPECT_EQ(asset.provenance, (Provenance{ProvenanceMethod::Restored, clock_.now(), app.app_id,
                                            app.app_version, std::nullopt, std::nullopt}));
    EXPECT_EQ(asset.created_at, clock_.now());
    EXPECT_FALSE(lib().entries().contains(item.id));
}

TEST_F(BinRestore, CaptureNamesItsDeviceAndLocator) {
    const std::string device = add_device();
    for (const std::string &owner : {device, std::string("unassigned")}) {
        const RecycleEntry capture = add_capture(owner, {"kick.wav", "A1"});
        auto restored = recycle_restore(lib(), capture.id, OnNameClash::KindRule, app);
        ASSERT_TRUE(restored.ok()) << restored.error().message;
        const Provenance &provenance = restored->asset.provenance;
        EXPECT_EQ(provenance.method, ProvenanceMethod::Restored);
        // "unassigned" is a marker for a capture without a device, so it must come out as no
        // device id and not be copied into the provenance as if it were one.
        EXPECT_EQ(provenance.device_instance_id,
                  owner == device ? std::optional<std::string>(device) : std::nullopt);
        EXPECT_EQ(provenance.source_locator, "kick.wav");
    }
}

TEST_F(BinRestore, HeldUnknownOrIncompleteEntriesStayInTheBin) {
    const RecycleEntry held = delete_one(import("Held", "held"));
    hold(held.id);
    expect_error(refused(held.id), ErrorCode::Held,
                 "entry is held by an unsettled operation: recycle entry " + held.id +
                     " is in use by an unfinished op");

    // A capture can lie in the bin under a kind the library does not know; the kind is checked
    // when the capture would become an asset.
    const RecycleEntry stranger =
        add_capture("unassigned", {"x.wav", std::nullopt}, {"x"}, "po99.thing");
    expect_error(refused(stranger.id), ErrorCode::UnknownKind, "unknown kind: po99.thing");

    const RecycleEntry gone = delete_one(import("Gone", "gone"));
    // Deletes the content behind the entry's back: the entry is still listed, but the object it
    // needs is gone.
    fs::remove(lib().store().object_path(hash::hash_bytes("gone")));
    expect_error(refused(gone.id), ErrorCode::NotFound, "not found: object " + tagged_hash("gone"));
}
