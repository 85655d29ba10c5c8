/*
** Restoring a bin entry into the library as an asset.
*/
#include "bin_rules.hpp"
#include "kestrel/assets.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/recycle.hpp"

namespace kestrel {

namespace {

/* The asset an entry becomes: a deleted asset as it was (renamed if its name is taken now); an
** app item or a capture as a new asset that says where it came from. */
AssetManifest asset_of(const Library &library, const RecycleEntry &entry, std::string name,
                       const AppIdentity &app) {
    // The clock is read once, so the provenance and both timestamps of a new asset agree exactly.
    const Millis at = library.now();
    if (const auto *deleted = std::get_if<AssetManifest>(&entry.body)) {
        // The copy keeps the old id, creation time and provenance; only the name and the update
        // time change.
        AssetManifest asset = *deleted;
        asset.name = std::move(name);
        asset.updated_at = at;
        return asset;
    }
    AssetManifest asset;
    asset.id = new_uuid();
    asset.kind = entry.kind;
    asset.name = std::move(name);
    asset.provenance = Provenance{
        ProvenanceMethod::Restored, at, app.app_id, app.app_version, std::nullopt, std::nullopt};
    asset.created_at = at;
    asset.updated_at = at;
    if (const auto *item = std::get_if<AppItem>(&entry.body)) {
        asset.members = item->members;
        asset.metadata = item->metadata;
        asset.completeness = item->completeness;
    } else {
        // std::get throws when the body holds another type, so an alternative added to the entry
        // body needs its own branch before this one.
        const auto &capture = std::get<DeviceCapture>(entry.body);
        asset.members = capture.members;
        asset.metadata = capture.metadata;
        asset.completeness = capture.completeness;
        // unassigned_device is a marker and not the id of a registered device, so the provenance
        // then names no device.
        if (capture.device_instance_id != unassigned_device)
            asset.provenance.device_instance_id = capture.device_instance_id;
        asset.provenance.source_locator = capture.restore_target.locator;
    }
    return asset;
}

} // namespace

// Every refusal comes before op_create, so a refused restore leaves no op behind. From there on
// the op records the progress, and a failure goes to recovery before it is reported.
Result<AssetResult> recycle_restore(Library &library, std::string_view entry_id,
                                    OnNameClash on_name_clash, const AppIdentity &app) {
    KESTREL_TRY_LET(RecycleEntry entry, bin::find_entry(library, entry_id));
    if (library.held_entries().contains(entry.id))
        return bin::entry_in_use(entry.id);
    KESTREL_TRY_LET(KindRegistration kind, find_kind(library, entry.kind));
    if (std::holds_alternative<AppItem>(entry.body) && !kind.app_items_to_library)
        return Error::make(ErrorCode::Invalid,
                           "entry " + entry.id + " goes back to its app: use the app restore");
    KESTREL_TRY(library.check_published(entry_members(entry)));
    KESTREL_TRY_LET(ChosenName chosen, choose_name(library, kind, entry.name, on_name_clash));

    AssetManifest asset = asset_of(library, entry, std::move(chosen.name), app);
    // A deleted asset comes back under its old id, so that id may be in the library already;
    // without this check put_asset would be handed an id in use.
    if (library.assets().contains(asset.id))
        return Error::make(ErrorCode::Invalid, "asset " + asset.id + " already exists");

    KESTREL_TRY_LET(Op op, library.op_create(OpKind::RestoreFromBin, asset.id, entry.id));
    Status done = [&]() -> Status {
        KESTREL_TRY(library.op_move(op, OpState::Writing));
        // The asset is stored before the entry is dropped. A stop between the two leaves the
        // content named by both records; the other way round neither would name it.
        KESTREL_TRY(library.put_asset(asset));
        KESTREL_TRY(library.drop_entry(entry.id));
        return library.op_move(op, OpState::Committed);
    }();
    if (!done && !bin::recovered_committed(library, op.id, done.error()))
        return std::move(done).error();
    // Read back from the library, so the answer is the stored asset also when recovery finished
    // the work.
    return AssetResult{library.assets().at(asset.id), std::move(chosen.renamed_from)};
}

} // namespace kestrel
