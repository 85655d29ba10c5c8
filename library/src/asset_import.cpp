/*
** Bringing new assets in: uploads staged ahead of a request, and the import itself.
*/
#include "kestrel/assets.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/ids.hpp"
#include "kestrel/names.hpp"

#include <cstdlib>
#include <unistd.h>

namespace kestrel {

namespace {

/* The home folder of the user, if the environment names one. */
std::optional<fs::path> home_folder() {
    for (const char *name : {"HOME", "USERPROFILE"})
        if (const char *value = std::getenv(name); value && *value)
            return fs::path(value);
    return std::nullopt;
}

/* True when `path` is `folder` or lies below it, compared component by component. */
bool under(const fs::path &path, const fs::path &folder) {
    const fs::path a = path.lexically_normal(), b = folder.lexically_normal();
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty() && std::next(bi) == b.end())
            return true; /* the trailing "" of "/home/user/" */
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

/* The steps of an import between its op's creation and its commit. */
Result<AssetResult> import_under(Library &library, Op &op, const ImportRequest &request,
                                 const ChosenName &chosen, const std::string &asset_id) {
    KESTREL_TRY(library.op_move(op, OpState::Writing));
    KESTREL_TRY_LET(std::vector<Member> members,
                    library.stage_and_publish_moving(op.id, request.members, {}));
    KESTREL_TRY(library.op_move(op, OpState::Verifying));
    KESTREL_TRY(library.check_published(members));

    const Millis at = library.now();
    AssetManifest asset;
    asset.id = asset_id;
    asset.kind = request.kind;
    asset.name = chosen.name;
    asset.members = std::move(members);
    asset.metadata = request.metadata;
    asset.tags = request.tags;
    asset.completeness = request.completeness;
    const ProvenanceInput &given = request.provenance;
    std::optional<std::string> locator;
    if (given.source_locator)
        locator = clean_locator(*given.source_locator);
    asset.provenance =
        Provenance{given.method,      at, given.app_id, given.app_version, given.device_instance_id,
                   std::move(locator)};
    asset.created_at = at;
    asset.updated_at = at;
    KESTREL_TRY(library.put_asset(asset));
    KESTREL_TRY(library.op_move(op, OpState::Committed));
    return AssetResult{std::move(asset), chosen.renamed_from};
}

} // namespace

Result<StagedUpload> stage_bytes(Library &library, std::string_view bytes) {
    const std::string id = new_uuid();
    KESTREL_TRY_LET(fs::path path, library.upload_path(id));
    KESTREL_TRY(make_dirs(path.parent_path()));
    KESTREL_TRY_LET(UniqueFd out, create_new(path));
    const std::string hex = hash::hash_bytes(bytes);
    /* Publishing links this very file into the store without copying it, so this flush is
    ** what puts the object's content on disk. */
    Status written =
        write_all(out.get(), std::span<const char>(bytes.data(), bytes.size()), path.string());
    if (written)
        written = sync_fd(out.get(), path.string());
    if (written)
        written = out.close(path.string());
    auto checked = written ? library.store().check_staged(path, hex, bytes.size())
                           : Result<Staged>(std::move(written).error());
    if (!checked) {
        out.reset();
        ::unlink(path.c_str());
        return std::move(checked).error();
    }
    return StagedUpload{id, bytes.size()};
}

Result<AssetResult> import_asset(Library &library, const ImportRequest &request) {
    KESTREL_TRY_LET(KindRegistration kind, find_kind(library, request.kind));
    KESTREL_TRY_LET(std::string name, names::validate(request.name, kind.max_name_bytes));
    KESTREL_TRY(check_member_inputs(library, request.members, false));
    KESTREL_TRY_LET(ChosenName chosen, choose_name(library, kind, name, request.on_name_clash));

    const std::string asset_id = new_uuid();
    KESTREL_TRY_LET(Op op, library.op_create(OpKind::Import, asset_id, std::nullopt));
    Result<AssetResult> result = import_under(library, op, request, chosen, asset_id);
    if (!result) {
        /* An injected fault stands for a crash: nothing more happens until the next open. */
        if (result.error().is(ErrorCode::Fault))
            return result;
        auto committed = library.after_failure(op.id, result.error());
        if (committed && *committed && library.assets().contains(asset_id))
            result = AssetResult{library.assets().at(asset_id), chosen.renamed_from};
    }
    library.clean_staging(op.id, request.members);
    return result;
}

std::string clean_locator(std::string_view locator) {
    if (!locator.starts_with('/'))
        return std::string(locator);
    /* "/a/b/" names b as well as "/a/b" does. */
    std::string_view trimmed = locator;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    const fs::path path(trimmed);
    const fs::path last = path.filename();
    if (last.empty() || last == "." || last == "..")
        return std::string(locator);
    std::error_code ignored;
    const auto home = home_folder();
    if (fs::exists(path, ignored) || (home && under(path, *home)))
        return last.string();
    return std::string(locator);
}

} // namespace kestrel
