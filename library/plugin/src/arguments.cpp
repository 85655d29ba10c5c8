#include "arguments.hpp"

namespace kestrel::plugin::args {

using voltane::fail;

Decoded<voltane::Unit> object_at(const json &value, std::string_view expected,
                                 std::string_view path) {
    return voltane::commands::expect_object(value, expected, path);
}

Decoded<Json> decode_any(const json &value, std::string_view) { return Json(value); }

Decoded<OpState> decode_resolution(const json &value, std::string_view path) {
    auto state = decode_enum<OpState>(value, path);
    if (state && !is_settled(*state))
        return fail(voltane::commands::invalid_value(value, "one of `committed`, `interrupted`",
                                                      path));
    return state;
}

Decoded<RestoreTarget> decode_restore_target(const json &value, std::string_view path) {
    if (auto object = object_at(value, "a restore target {locator?, slot?}", path); !object)
        return fail(object.error());
    RestoreTarget target;
    return Fields(value, path)
        .opt("locator", target.locator)
        .opt("slot", target.slot)
        .finish(std::move(target));
}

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

Decoded<MemberSource> decode_member_source(const json &value, std::string_view) {
    static constexpr std::pair<const char *, MemberSource::Type> shapes[] = {
        {"file", MemberSource::Type::File},
        {"move", MemberSource::Type::Move},
        {"staged", MemberSource::Type::Staged},
    };
    if (value.is_object())
        for (const auto &[key, type] : shapes)
            if (auto found = value.find(key); found != value.end() && found->is_string())
                return MemberSource{type, found->get<std::string>()};
    return fail(std::string("data did not match any variant of untagged enum MemberSource"));
}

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

Decoded<ImportRequest> decode_import_request(const json &value, std::string_view path) {
    if (auto object = object_at(value, "an import request", path); !object)
        return fail(object.error());
    ImportRequest request;
    return Fields(value, path)
        .req("kind", request.kind)
        .req("name", request.name)
        .req("members", request.members, decode_list<MemberInput, decode_member_input>)
        .opt("metadata", request.metadata, decode_any)
        .opt("tags", request.tags)
        .opt("completeness", request.completeness, decode_enum<Completeness>)
        .req("provenance", request.provenance, decode_provenance)
        .opt("onNameClash", request.on_name_clash, decode_enum<OnNameClash>)
        .finish(std::move(request));
}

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

} // namespace kestrel::plugin::args
