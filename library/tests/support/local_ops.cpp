/*
 * Runs whole library operations the way a caller would, as op state changes around record and
 * object writes. An op is stored first, moves to Writing, passes through Verifying where content
 * is published, and ends at Committed. The first step that fails ends the work, and its error is
 * handed to the library's recovery. The returned `OpRun` carries the op id, the id of the record
 * concerned and the status, so a test can stop an operation at a fault point and then inspect what
 * is left.
 */
#include "support/local_ops.hpp"

#include "kestrel/ids.hpp"
#include "support/library_fixture.hpp"

#include <functional>

namespace kestrel::testing {

namespace {

/* Runs `work` for an op that exists; on failure recovery takes over as after any error. */
Status settle_on_failure(Library &library, const std::string &op_id,
                         const std::function<Status()> &work) {
    // The op must already be stored, since recovery finds it by id. The caller gets the original
    // error; the result of the recovery itself is dropped.
    Status status = work();
    if (!status)
        (void)library.after_failure(op_id, status.error());
    return status;
}

} // namespace

OpRun import_asset(Library &library, std::string name, const std::vector<MemberInput> &inputs) {
    OpRun run;
    // The asset id is chosen before the op exists, so the op can name the record it is about to
    // create.
    run.record = new_uuid();
    auto op = library.op_create(OpKind::Import, run.record, std::nullopt);
    if (!op)
        return OpRun{"", run.record, op.error()};
    run.op_id = op->id;
    run.status = settle_on_failure(library, op->id, [&]() -> Status {
        KESTREL_TRY(library.op_move(*op, OpState::Writing));
        KESTREL_TRY_LET(auto members, library.stage_and_publish_moving(op->id, inputs, {}));
        KESTREL_TRY(library.op_move(*op, OpState::Verifying));
        // The objects are checked before the asset record is written, so a record does not come to
        // refer to content that failed the check.
        KESTREL_TRY(library.check_published(members));
        KESTREL_TRY(library.put_asset(sample_asset(run.record, name, members)));
        return library.op_move(*op, OpState::Committed);
    });
    // Runs after success and failure alike, unlike in `put_app_item`.
    library.clean_staging(op->id, inputs);
    return run;
}

OpRun capture(Library &library, const std::vector<MemberInput> &inputs) {
    // Created without members, because the op needs the entry's id before any content has been
    // published.
    RecycleEntry entry = sample_capture(library, "unassigned", RestoreTarget{"kick.wav", {}});
    OpRun run{"", entry.id, {}};
    auto op = library.op_create(OpKind::Capture, std::nullopt, entry.id);
    if (!op)
        return OpRun{"", entry.id, op.error()};
    run.op_id = op->id;
    run.status = settle_on_failure(library, op->id, [&]() -> Status {
        KESTREL_TRY(library.op_move(*op, OpState::Writing));
        KESTREL_TRY_LET(auto members, library.stage_and_publish_moving(op->id, inputs, {}));
        KESTREL_TRY(library.op_move(*op, OpState::Verifying));
        KESTREL_TRY(library.check_published(members));
        // Filled in just before the entry is written, so the stored entry refers to objects that
        // have been checked.
        std::get<DeviceCapture>(entry.body).members = members;
        KESTREL_TRY(library.put_entry(entry));
        return library.op_move(*op, OpState::Committed);
    });
    library.clean_staging(op->id, inputs);
    return run;
}

OpRun delete_to_bin(Library &library, const std::string &asset_id) {
    // A copy, not a reference, because `drop_asset` removes the asset from the library while its
    // data is still needed for the entry.
    const AssetManifest asset = library.assets().at(asset_id);
    RecycleEntry entry = library.new_entry(asset.kind, asset.name, asset);
    auto op = library.op_create(OpKind::DeleteToBin, asset_id, entry.id);
    if (!op)
        return OpRun{"", entry.id, op.error()};
    Status status = settle_on_failure(library, op->id, [&]() -> Status {
        KESTREL_TRY(library.op_move(*op, OpState::Writing));
        // The entry is written before the asset is dropped. A stop between the two leaves the item
        // in both places, not in neither.
        KESTREL_TRY(library.put_entry(entry));
        KESTREL_TRY(library.drop_asset(asset_id));
        return library.op_move(*op, OpState::Committed);
    });
    return OpRun{op->id, entry.id, status};
}

OpRun restore_from_bin(Library &library, const std::string &entry_id) {
    AssetManifest asset = std::get<AssetManifest>(library.entries().at(entry_id).body);
    auto op = library.op_create(OpKind::RestoreFromBin, asset.id, entry_id);
    if (!op)
        return OpRun{"", asset.id, op.error()};
    Status status = settle_on_failure(library, op->id, [&]() -> Status {
        KESTREL_TRY(library.op_move(*op, OpState::Writing));
        asset.updated_at = library.now();
        // The same rule in the other direction: the asset is back on disk before its bin entry
        // goes.
        KESTREL_TRY(library.put_asset(asset));
        KESTREL_TRY(library.drop_entry(entry_id));
        return library.op_move(*op, OpState::Committed);
    });
    return OpRun{op->id, asset.id, status};
}

OpRun bin_delete(Library &library, const std::vector<std::string> &entry_ids) {
    Json ids = Json::array();
    // Collected before anything is dropped, because the entries are the source of the member
    // hashes. Two entries that share an object put its hash in the list twice.
    std::vector<std::string> hashes;
    for (const std::string &id : entry_ids) {
        ids.push_back(id);
        for (const Member &member : entry_members(library.entries().at(id)))
            hashes.push_back(member.hash);
    }
    Op op = library.new_op(OpKind::BinDelete, std::nullopt, std::nullopt);
    op.detail = Json::object();
    // The op names no single record or entry, so its detail carries the full lists. They are
    // stored with the op before the first drop, while the entries can still be read.
    op.detail["entryIds"] = ids;
    op.detail["objects"] = hashes;
    if (Status written = library.put_op(op); !written)
        return OpRun{"", "", written};
    Status status = settle_on_failure(library, op.id, [&]() -> Status {
        KESTREL_TRY(library.op_move(op, OpState::Writing));
        for (const std::string &id : entry_ids)
            KESTREL_TRY(library.drop_entry(id));
        // Has to follow the drops: until then the entries being deleted still refer to these
        // objects.
        KESTREL_TRY(library.remove_unreferenced(hashes));
        return library.op_move(op, OpState::Committed);
    });
    return OpRun{op.id, "", status};
}

OpRun app_restore(Library &library, const std::string &entry_id) {
    // The entry is claimed before the op is created, so a refused claim leaves no op behind.
    auto generation = library.claim_entry(entry_id);
    if (!generation)
        return OpRun{"", entry_id, generation.error()};
    auto op = library.op_create(OpKind::AppRestore, std::nullopt, entry_id);
    if (!op)
        return OpRun{"", entry_id, op.error()};
    Status status = settle_on_failure(library, op->id, [&]() -> Status {
        op->entry_generation = *generation;
        // The claimed generation is saved with the op before it moves to Writing, so a stored op
        // in that state already carries it.
        KESTREL_TRY(library.put_op(*op));
        KESTREL_TRY(library.op_move(*op, OpState::Writing));
        /* Here the application writes the item back into its own store, then finishes. */
        KESTREL_TRY(library.drop_entry(entry_id));
        return library.op_move(*op, OpState::Committed);
    });
    return OpRun{op->id, entry_id, status};
}

OpRun put_app_item(Library &library, OpKind kind, const std::vector<MemberInput> &inputs,
                 std::optional<std::string> legacy_key) {
    // The sources are hashed before the op exists, and the op is then created with these records.
    // From then on the stored op tells where each moved file came from.
    auto moves = library.record_moves(inputs);
    if (!moves)
        return OpRun{"", "", moves.error()};
    RecycleEntry entry =
        library.new_entry("po32.kit", "Kit", AppItem{AppOrigin{"kits", "kit-1"}, {}, {}, {}});
    entry.legacy_key = legacy_key;
    auto op = library.moving_op(kind, entry.id, *moves);
    if (!op)
        return OpRun{"", entry.id, op.error()};
    Status status = settle_on_failure(library, op->id, [&]() -> Status {
        KESTREL_TRY(library.op_move(*op, OpState::Writing));
        KESTREL_TRY_LET(auto members, library.stage_and_publish_moving(op->id, inputs, op->moves));
        KESTREL_TRY(library.op_move(*op, OpState::Verifying));
        KESTREL_TRY(library.check_published(members));
        std::get<AppItem>(entry.body).members = members;
        KESTREL_TRY(library.put_entry(entry));
        // The marker maps the legacy key to the entry, so it is written after the entry it points
        // to.
        if (legacy_key)
            KESTREL_TRY(library.ensure_marker(*legacy_key, entry.id));
        // Finishing the moves waits until the entry is stored. A source copied from another file
        // system is still in place up to this point, so an earlier failure does not cost the file.
        KESTREL_TRY(library.finish_moves(*op));
        return library.op_move(*op, OpState::Committed);
    });
    // After a failure the staging files are left alone, since this op may have moved the source
    // files themselves and not copies.
    if (status)
        library.clean_staging(op->id, inputs);
    return OpRun{op->id, entry.id, status};
}

} // namespace kestrel::testing
