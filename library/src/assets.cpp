/*
** Reading, changing and deleting assets, and the library's status.
*/
#include "kestrel/assets.hpp"
#include "kestrel/names.hpp"

#include <algorithm>

namespace kestrel {

namespace {

Error asset_not_found(std::string_view id) {
    return Error::make(ErrorCode::NotFound, "asset " + std::string(id));
}

/* The asset's tags, folded for comparison. */
std::vector<std::string> folded_tags(const AssetManifest &asset) {
    std::vector<std::string> tags;
    for (const std::string &tag : asset.tags)
        tags.push_back(names::fold(tag, true));
    return tags;
}

/* An asset with the folded name its sort needs, computed once. */
struct Listed {
    // Points into the library's asset map, so a Listed must not outlive that map's entry.
    // list_assets copies the manifests it returns.
    const AssetManifest *asset;
    std::string folded_name;
};

// An asset must pass every filter that is set. The tag and search text must arrive already folded,
// as list_assets does, or they will not match the folded names and tags.
bool matches(const Listed &item, const AssetQuery &query, const std::optional<std::string> &tag,
             const std::optional<std::string> &search) {
    const AssetManifest &asset = *item.asset;
    if (query.kind && asset.kind != *query.kind)
        return false;
    if (query.device_instance_id && asset.provenance.device_instance_id != query.device_instance_id)
        return false;
    // Returns before folding the asset's tags, work that just these two filters need.
    if (!tag && !search)
        return true;
    const std::vector<std::string> tags = folded_tags(asset);
    // The tag filter needs a whole tag, while search takes any part of the name or of a tag:
    // "drum" as a tag misses "drums", but as a search text finds it.
    if (tag && std::find(tags.begin(), tags.end(), *tag) == tags.end())
        return false;
    if (search && item.folded_name.find(*search) == std::string::npos &&
        std::none_of(tags.begin(), tags.end(),
                     [&](const std::string &t) { return t.find(*search) != std::string::npos; }))
        return false;
    return true;
}

bool sorts_before(const Listed &a, const Listed &b, AssetSort sort) {
    switch (sort) {
    case AssetSort::Name:
        if (a.folded_name != b.folded_name)
            return a.folded_name < b.folded_name;
        break;
    case AssetSort::Created:
        if (a.asset->created_at != b.asset->created_at)
            return a.asset->created_at < b.asset->created_at;
        break;
    case AssetSort::Updated:
        if (a.asset->updated_at != b.asset->updated_at)
            return a.asset->updated_at < b.asset->updated_at;
        break;
    }
    // Equal keys fall back to the id. std::sort does not keep the order of equal items, so without
    // this they could change places between calls and be repeated or missed across pages.
    return a.asset->id < b.asset->id;
}

} // namespace

AssetPage list_assets(const Library &library, const AssetQuery &query) {
    std::optional<std::string> tag, search;
    if (query.tag)
        tag = names::fold(*query.tag, true);
    if (query.search)
        search = names::fold(*query.search, true);

    std::vector<Listed> found;
    for (const auto &[id, asset] : library.assets()) {
        Listed item{&asset, names::fold(asset.name, true)};
        if (matches(item, query, tag, search))
            found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(),
              [&](const Listed &a, const Listed &b) { return sorts_before(a, b, query.sort); });
    // Reversing the sorted list turns the id tie-break round as well, so descending is the exact
    // mirror of ascending.
    if (query.descending)
        std::reverse(found.begin(), found.end());

    AssetPage page;
    page.total = found.size();
    // The offset is capped at the number found before the limit is added, so the sum can't
    // overflow. With 45 found, offset 40 and limit 20 give items 40 to 44; offset 100 gives an
    // empty page that still has total 45.
    const std::uint64_t limit = std::min(query.limit.value_or(default_page_size), max_page_size);
    const std::uint64_t first = std::min<std::uint64_t>(query.offset, found.size());
    const std::uint64_t last = first + std::min<std::uint64_t>(limit, found.size() - first);
    for (std::uint64_t i = first; i < last; ++i)
        page.items.push_back(*found[i].asset);
    return page;
}

// Returns a copy, so callers can edit it freely; nothing reaches the library until they pass it to
// put_asset.
Result<AssetManifest> get_asset(const Library &library, std::string_view id) {
    auto it = library.assets().find(std::string(id));
    if (it == library.assets().end())
        return asset_not_found(id);
    return it->second;
}

// A field that is set replaces the old value whole: new tags are not merged with the old ones.
// Names are left to rename_asset, which checks the kind's rules and clashes.
Result<AssetManifest> update_asset(Library &library, std::string_view id,
                                   const AssetUpdate &update) {
    KESTREL_TRY_LET(AssetManifest asset, get_asset(library, id));
    if (update.metadata)
        asset.metadata = *update.metadata;
    if (update.tags)
        asset.tags = *update.tags;
    if (update.completeness)
        asset.completeness = *update.completeness;
    asset.updated_at = library.now();
    KESTREL_TRY(library.put_asset(asset));
    return asset;
}

Result<AssetResult> rename_asset(Library &library, std::string_view id, std::string_view name,
                                 OnNameClash on_clash) {
    KESTREL_TRY_LET(AssetManifest asset, get_asset(library, id));
    KESTREL_TRY_LET(KindRegistration kind, find_kind(library, asset.kind));
    KESTREL_TRY_LET(std::string cleaned, names::validate(name, kind.max_name_bytes));
    /* Some kinds mirror names that live elsewhere (a device slot, a fixed-size field), so
    ** they cannot take any name the user likes. */
    if (kind.relocation == Relocation::None)
        return Error::make(ErrorCode::RelocationRefused, kind.id + " names are fixed");
    // Sizes are in bytes, not characters, and are compared with the present name, so each shorter
    // name lowers the ceiling: after "Kick" becomes "Hat", "Kick" is refused. choose_name can't
    // lengthen the name afterwards, since it numbers names for KeepBoth kinds alone.
    if (kind.relocation == Relocation::InPlaceShorter && cleaned.size() > asset.name.size())
        return Error::make(ErrorCode::RelocationRefused,
                           kind.id + " names can only stay the same length or get shorter");
    // Passing the asset's own id lets a rename that changes just the case go through for a kind
    // that ignores case.
    KESTREL_TRY_LET(ChosenName chosen, choose_name(library, kind, cleaned, on_clash, asset.id));
    asset.name = std::move(chosen.name);
    asset.updated_at = library.now();
    KESTREL_TRY(library.put_asset(asset));
    return AssetResult{std::move(asset), std::move(chosen.renamed_from)};
}

// Moves an asset to the bin under an op. The op is created before anything changes and names both
// the asset and the new entry, so a failed delete can be traced to both.
Result<RecycleEntry> delete_asset(Library &library, std::string_view id) {
    KESTREL_TRY_LET(AssetManifest asset, get_asset(library, id));
    if (library.held_assets().contains(asset.id))
        return Error::make(ErrorCode::Held, "asset " + asset.id + " is waiting on recovery");

    // The entry carries a full copy of the manifest, which is what remains of the asset's record
    // once it is dropped.
    RecycleEntry entry = library.new_entry(asset.kind, asset.name, asset);
    KESTREL_TRY_LET(Op op, library.op_create(OpKind::DeleteToBin, asset.id, entry.id));
    auto run = [&]() -> Status {
        KESTREL_TRY(library.op_move(op, OpState::Writing));
        // The entry is stored before the asset is dropped. A stop between the two leaves the asset
        // in both places; the other order could leave it in neither.
        KESTREL_TRY(library.put_entry(entry));
        KESTREL_TRY(library.drop_asset(asset.id));
        return library.op_move(op, OpState::Committed);
    };
    Status done = run();
    if (done)
        return entry;
    auto committed = library.after_failure(op.id, done.error());
    // A step can fail although the delete itself went through. If the op turns out committed and
    // the entry is there, the caller gets the stored entry as a success; otherwise the first error
    // is returned.
    if (committed && *committed && library.entries().contains(entry.id))
        return library.entries().at(entry.id);
    return std::move(done).error();
}

// Starts from a copy of the report made at opening, but rebuilds the recovery list from the ops as
// they stand now, since their states may have changed since then.
OpenReport status(const Library &library) {
    OpenReport report = library.open_report();
    report.recovery_required.clear();
    /* The ops map is ordered by id, so the list comes out sorted. */
    for (const auto &[id, op] : library.ops())
        if (op.state == OpState::RecoveryRequired)
            report.recovery_required.push_back(id);
    return report;
}

} // namespace kestrel
