/*
** Importing the application's older storage into the bin. A marker per legacy key, written
** once the entry is safe, makes the import happen once however often it is asked for.
*/
#include "kestrel/app_items.hpp"
#include "kestrel/assets.hpp"
#include "kestrel/names.hpp"
#include "kestrel/recycle.hpp"
#include "moving_put.hpp"

namespace kestrel {

namespace {

/* The entry the key was imported into before, if any; writes a marker that went missing. */
Result<std::optional<std::string>> imported_before(Library &library, const std::string &key) {
    auto marker = library.markers().find(app_items::marker_id(key));
    if (marker != library.markers().end())
        return std::optional<std::string>(marker->second.entry_id);
    for (const auto &[id, entry] : library.entries()) {
        if (entry.legacy_key == key) {
            KESTREL_TRY(library.ensure_marker(key, id));
            return std::optional<std::string>(id);
        }
    }
    return std::optional<std::string>();
}

/* The checks made before anything is touched; returns the entry to write (without members). */
Result<RecycleEntry> prepare(Library &library, const LegacyEntry &legacy) {
    KESTREL_TRY_LET(KindRegistration kind, find_kind(library, legacy.kind));
    KESTREL_TRY_LET(std::string name, names::validate(legacy.name, kind.max_name_bytes));

    const Completeness completeness = legacy.completeness.value_or(Completeness::Complete);
    EntryBody body;
    if (const auto *origin = std::get_if<AppOrigin>(&legacy.body)) {
        KESTREL_TRY(app_items::check_origin(*origin));
        body = AppItem{*origin, {}, legacy.metadata, completeness};
    } else {
        const auto &capture = std::get<LegacyCapture>(legacy.body);
        if (capture.device_instance_id != unassigned_device &&
            !library.devices().contains(capture.device_instance_id))
            return Error::make(ErrorCode::NotFound, "device " + capture.device_instance_id);
        body = DeviceCapture{
            capture.device_instance_id, capture.restore_target, {}, legacy.metadata, completeness};
    }
    KESTREL_TRY(check_member_inputs(library, legacy.members, true));

    RecycleEntry entry = library.new_entry(legacy.kind, std::move(name), std::move(body));
    entry.deleted_at = legacy.deleted_at;
    entry.expires_at = saturating_add(legacy.deleted_at, thirty_days_ms);
    entry.import_expires_at = legacy.expires_at;
    entry.pinned = legacy.pinned;
    entry.legacy_key = legacy.legacy_key;
    return entry;
}

LegacyResult import_one(Library &library, const LegacyEntry &legacy) {
    LegacyResult result{legacy.legacy_key, LegacyOutcome::Failed, std::nullopt, std::nullopt};
    auto fail = [&](Error error) {
        result.error = std::move(error);
        return result;
    };
    if (legacy.legacy_key.empty())
        return fail(Error::make(ErrorCode::Invalid, "a legacy entry needs a legacyKey"));

    auto before = imported_before(library, legacy.legacy_key);
    if (!before)
        return fail(std::move(before).error());
    if (*before) {
        result.outcome = LegacyOutcome::AlreadyImported;
        result.entry_id = **before;
        return result;
    }

    auto entry = prepare(library, legacy);
    if (!entry)
        return fail(std::move(entry).error());
    bin::MovingPut put =
        bin::put_with_moves(library, OpKind::LegacyImport, std::move(*entry), legacy.members);
    /* Staging is cleaned once the op is settled. An op left unsettled (a crash stand-in, or
    ** files recovery could not put back) may hold the only copy of a moved file in its staging
    ** folder: that stays for the next open to put back. */
    auto op = library.ops().find(put.op_id);
    if (op != library.ops().end() && is_settled(op->second.state))
        library.clean_staging(put.op_id, legacy.members);
    if (!put.entry)
        return fail(std::move(put.entry).error());
    result.outcome = LegacyOutcome::Imported;
    result.entry_id = put.entry->id;
    return result;
}

} // namespace

std::vector<LegacyResult> recycle_import_legacy(Library &library,
                                                const std::vector<LegacyEntry> &entries) {
    std::vector<LegacyResult> results;
    results.reserve(entries.size());
    for (const LegacyEntry &legacy : entries)
        results.push_back(import_one(library, legacy));
    return results;
}

} // namespace kestrel
