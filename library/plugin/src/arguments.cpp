/*
 * Turns the JSON arguments of library commands into typed records, or into an error string that
 * names the field at fault. Most decoders refuse a non-object through `object_at`, then let
 * `Fields` fill a default-built record and release it through `finish`, so a failure yields the
 * error and not a half-filled record. Nested records and lists are read by further decoders that
 * receive the longer path. No state is shared between calls. Only shape and spelling are judged
 * here; whether a path may be used or an id exists is left to the commands.
 */
#include "arguments.hpp"

namespace kestrel::plugin::args {

using voltane::fail;

// The `Unit` in a good result carries nothing, so callers test for failure and then go on reading
// `value` itself.
Decoded<voltane::Unit> object_at(const json &value, std::string_view expected,
                                 std::string_view path) {
    return voltane::commands::expect_object(value, expected, path);
}

// Ignores the path because it has nothing to refuse; the parameter stays so that the function fits
// `Decoder` and can be handed to `Fields::opt`. A null field does not get this far, since `opt`
// treats it as absent.
Decoded<Json> decode_any(const json &value, std::string_view) {
    return Json(value);
}

// Narrows in two steps. A string that is no `OpState` spelling fails in `decode_enum`, whose
// message lists every spelling; a known but unsettled state passes that and is refused below with
// just the two allowed words.
Decoded<OpState> decode_resolution(const json &value, std::string_view path) {
    auto state = decode_enum<OpState>(value, path);
    if (state && !is_settled(*state))
        return fail(
            voltane::commands::invalid_value(value, "one of `committed`, `interrupted`", path));
    // Also carries the failure of `decode_enum`, which the test above lets through.
    return state;
}

// Both fields are optional, so `{}` is accepted and gives a target with neither set. Callers that
// need a locator or a slot must check for it themselves.
Decoded<RestoreTarget> decode_restore_target(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a restore target {locator?, slot?}", path); !object)
        return fail(object.error());
    RestoreTarget target;
    // The record is moved into `finish` only after the field calls have filled it, because C++17
    // evaluates the object expression of a call before its arguments. The other decoders written
    // as one chain rely on this too.
    return Fields(value, path)
        .opt("locator", target.locator)
        .opt("slot", target.slot)
        .finish(std::move(target));
}

// `destructive` is required, so a caller that leaves it out is refused and no default is assumed.
// A bad slot inside the target is reported as `begin.target.slot` when `path` is `begin`.
Decoded<OpBegin> decode_op_begin(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an operation to begin", path); !object)
        return fail(object.error());
    OpBegin begin;
    return Fields(value, path)
        .req("kind", begin.kind, decode_enum<OpKind>)
        .req("destructive", begin.destructive)
        .opt("assetId", begin.asset_id)
        .opt("entryId", begin.entry_id)
        .opt("deviceInstanceId", begin.device_instance_id)
        .opt("target", begin.target, decode_restore_target)
        .opt("detail", begin.detail, decode_any)
        .finish(std::move(begin));
}

// Optional fields left out keep what a default-built `KindRegistration` holds, so changing those
// defaults changes what short registrations mean.
Decoded<KindRegistration> decode_kind(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a kind registration", path); !object)
        return fail(object.error());
    KindRegistration kind;
    return Fields(value, path)
        .req("id", kind.id)
        .req("label", kind.label)
        .req("relocation", kind.relocation, decode_enum<Relocation>)
        .opt("maxNameBytes", kind.max_name_bytes)
        .opt("caseInsensitiveNames", kind.case_insensitive_names)
        .opt("appItemsToLibrary", kind.app_items_to_library)
        .finish(std::move(kind));
}

Decoded<MemberSource> decode_member_source(const json &value, std::string_view path) {
    // The order is the priority: `{"file": "a", "move": "b"}` is a File source, and the second key
    // goes unnoticed.
    static constexpr std::pair<const char *, MemberSource::Type> shapes[] = {
        {"file", MemberSource::Type::File},
        {"move", MemberSource::Type::Move},
        {"staged", MemberSource::Type::Staged},
    };
    // A key with a non-string value is passed over, not refused: `{"file": 3, "staged": "u1"}`
    // becomes a Staged source. Non-objects and objects without a usable key both end in the
    // refusal below.
    if (value.is_object())
        for (const auto &[key, type] : shapes)
            if (auto found = value.find(key); found != value.end() && found->is_string())
                return MemberSource{type, found->get<std::string>()};
    std::string refused = "data did not match any variant of untagged enum MemberSource";
    // A source at the top level has no path to name, so the suffix is left off.
    if (!path.empty())
        refused += " for `" + std::string(path) + "`";
    return fail(std::move(refused));
}

// Checks the form of a member only. The source path is kept as sent and must pass the folder scope
// before it is used.
Decoded<MemberInput> decode_member_input(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a member {path, role, source}", path); !object)
        return fail(object.error());
    MemberInput input;
    return Fields(value, path)
        .req("path", input.path)
        .req("role", input.role)
        .req("source", input.source, decode_member_source)
        .finish(std::move(input));
}

namespace {

// Fixes the element decoder at compile time, which leaves the plain two-argument form that
// `Fields::req` expects. A fault in the third member is reported under `members[2]`.
constexpr auto decode_members = decode_list<MemberInput, decode_member_input>;

Decoded<ProvenanceInput> decode_provenance(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a provenance", path); !object)
        return fail(object.error());
    ProvenanceInput provenance;
    return Fields(value, path)
        .req("method", provenance.method, decode_enum<ProvenanceMethod>)
        .req("appId", provenance.app_id)
        .req("appVersion", provenance.app_version)
        .opt("deviceInstanceId", provenance.device_instance_id)
        .opt("sourceLocator", provenance.source_locator)
        .finish(std::move(provenance));
}

} // namespace

// Fields are read in the order written and the first failure is kept, so a request lacking both
// `name` and `provenance` is refused for `name`. Reordering the chain changes which error the page
// sees.
Decoded<ImportRequest> decode_import_request(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an import request", path); !object)
        return fail(object.error());
    ImportRequest request;
    return Fields(value, path)
        .req("kind", request.kind)
        .req("name", request.name)
        .req("members", request.members, decode_members)
        .opt("metadata", request.metadata, decode_any)
        .opt("tags", request.tags)
        .opt("completeness", request.completeness, decode_enum<Completeness>)
        .req("provenance", request.provenance, decode_provenance)
        .opt("onNameClash", request.on_name_clash, decode_enum<OnNameClash>)
        .finish(std::move(request));
}

// With no required field, `{}` is a valid query that keeps the defaults of `AssetQuery`. The
// values of `offset` and `limit` are not checked against a range here.
Decoded<AssetQuery> decode_asset_query(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an asset query", path); !object)
        return fail(object.error());
    AssetQuery query;
    return Fields(value, path)
        .opt("kind", query.kind)
        .opt("search", query.search)
        .opt("tag", query.tag)
        .opt("deviceInstanceId", query.device_instance_id)
        .opt("sort", query.sort, decode_enum<AssetSort>)
        .opt("descending", query.descending)
        .opt("offset", query.offset)
        .opt("limit", query.limit)
        .finish(std::move(query));
}

// Null and absent look the same to `opt`, so a null `metadata` cannot be told from one that was
// not sent.
Decoded<AssetUpdate> decode_asset_update(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an asset update", path); !object)
        return fail(object.error());
    AssetUpdate update;
    return Fields(value, path)
        .opt("metadata", update.metadata, decode_any)
        .opt("tags", update.tags)
        .opt("completeness", update.completeness, decode_enum<Completeness>)
        .finish(std::move(update));
}

namespace {

Decoded<SlotBank> decode_slot_bank(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a slot bank {id, slots, readOnly?}", path); !object)
        return fail(object.error());
    SlotBank bank;
    return Fields(value, path)
        .req("id", bank.id)
        .req("slots", bank.slots)
        .opt("readOnly", bank.read_only)
        .finish(std::move(bank));
}

// Used for app items and for legacy entries of type `app-item`; both need the store and the record
// id.
Decoded<AppOrigin> decode_origin(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an origin {appStore, recordId}", path); !object)
        return fail(object.error());
    AppOrigin origin;
    return Fields(value, path)
        .req("appStore", origin.app_store)
        .req("recordId", origin.record_id)
        .finish(std::move(origin));
}

} // namespace

// `restoreTarget` must be present, yet `{}` satisfies it because both of its own fields are
// optional.
Decoded<CaptureRequest> decode_capture_request(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a capture request", path); !object)
        return fail(object.error());
    CaptureRequest request;
    return Fields(value, path)
        .req("kind", request.kind)
        .req("name", request.name)
        .req("deviceInstanceId", request.device_instance_id)
        .req("restoreTarget", request.restore_target, decode_restore_target)
        .req("members", request.members, decode_members)
        .opt("metadata", request.metadata, decode_any)
        .opt("completeness", request.completeness, decode_enum<Completeness>)
        .finish(std::move(request));
}

// `onSlotTaken` is the one required field: the caller has to decide what happens to a taken slot,
// while the lists and the connected device may be left out.
Decoded<RestoreContext> decode_restore_context(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a restore context", path); !object)
        return fail(object.error());
    RestoreContext context;
    return Fields(value, path)
        .opt("occupiedLocators", context.occupied_locators)
        .opt("occupiedSlots", context.occupied_slots)
        .opt("connectedDeviceInstanceId", context.connected_device_instance_id)
        .opt("slotBanks", context.slot_banks, decode_list<SlotBank, decode_slot_bank>)
        .req("onSlotTaken", context.on_slot_taken, decode_enum<OnSlotTaken>)
        .finish(std::move(context));
}

Decoded<AppItemRequest> decode_app_item_request(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an app item", path); !object)
        return fail(object.error());
    AppItemRequest request;
    return Fields(value, path)
        .req("kind", request.kind)
        .req("name", request.name)
        .req("origin", request.origin, decode_origin)
        .req("members", request.members, decode_members)
        .opt("metadata", request.metadata, decode_any)
        .opt("completeness", request.completeness, decode_enum<Completeness>)
        .finish(std::move(request));
}

// Reads in two stages, because `type` decides which further fields are required. One `Fields`
// object serves both, so the first failure of either stage is the one returned.
Decoded<LegacyEntry> decode_legacy_entry(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a legacy entry", path); !object)
        return fail(object.error());
    LegacyEntry entry;
    std::string type;
    Fields fields(value, path);
    fields.req("legacyKey", entry.legacy_key)
        .req("kind", entry.kind)
        .req("name", entry.name)
        .req("deletedAt", entry.deleted_at)
        .opt("expiresAt", entry.expires_at)
        .opt("pinned", entry.pinned)
        .req("members", entry.members, decode_members)
        .opt("metadata", entry.metadata, decode_any)
        .opt("completeness", entry.completeness, decode_enum<Completeness>)
        .req("type", type);
    // Asks for the failure so far without giving up `entry`; `finish` is const, so `fields` can be
    // read from again. This must come before `type` is compared: with the field missing, `type`
    // would be empty and the last branch would index a key that is not there.
    if (auto read = fields.finish(voltane::Unit{}); !read)
        return fail(read.error());
    if (type == "app-item") {
        AppOrigin origin;
        fields.req("origin", origin, decode_origin);
        // If `origin` failed to decode, a default one is stored here, but the closing `finish`
        // returns the error and the entry is dropped.
        entry.body = std::move(origin);
    } else if (type == "device-capture") {
        LegacyCapture capture;
        fields.req("deviceInstanceId", capture.device_instance_id)
            .req("restoreTarget", capture.restore_target, decode_restore_target);
        entry.body = std::move(capture);
    } else {
        // Indexing the const object is valid only because the check above proved that `type`
        // exists.
        return fail(voltane::commands::invalid_value(value["type"],
                                                     "one of `app-item`, `device-capture`",
                                                     voltane::commands::field_path(path, "type")));
    }
    // Reports failures of the fields read in the branch, which nothing has looked at yet.
    return fields.finish(std::move(entry));
}

// `serial` may be missing, so code that matches devices cannot count on it.
Decoded<DeviceSighting> decode_device_sighting(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a device sighting", path); !object)
        return fail(object.error());
    DeviceSighting sighting;
    return Fields(value, path)
        .req("familyId", sighting.family_id)
        .req("modelId", sighting.model_id)
        .req("name", sighting.name)
        .opt("serial", sighting.serial)
        .finish(std::move(sighting));
}

} // namespace kestrel::plugin::args
