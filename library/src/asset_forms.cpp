/*
 * Builds the JSON forms of asset results, pages, staged uploads and exports, with nested manifests
 * going through their own to_json.
 */
#include "kestrel/asset_forms.hpp"

namespace kestrel {

Json to_json(const AssetResult &r) {
    Json j = Json::object();
    j["asset"] = to_json(r.asset);
    // The key is left out, not set to null, when the asset kept the name it was asked to take.
    if (r.renamed_from)
        j["renamedFrom"] = *r.renamed_from;
    return j;
}

Json to_json(const AssetPage &p) {
    Json items = Json::array();
    for (const AssetManifest &asset : p.items)
        items.push_back(to_json(asset));
    Json j = Json::object();
    j["items"] = std::move(items);
    // The number of matches before paging, so it can be larger than the number of items.
    j["total"] = p.total;
    return j;
}

Json to_json(const StagedUpload &u) {
    Json j = Json::object();
    j["id"] = u.id;
    j["bytes"] = u.bytes;
    return j;
}

Json to_json(const ExportResult &r) {
    Json j = Json::object();
    j["files"] = r.files;
    return j;
}

} // namespace kestrel
