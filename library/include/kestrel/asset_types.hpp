/*
** Requests and results of the asset operations (assets.hpp), as the command surface names
** them. Requests are decoded from the command arguments by the library plug-in
** (plugin/src/arguments.cpp); results are written with the `to_json` overloads of
** asset_forms.hpp.
*/
#pragma once

#include "kestrel/types.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

/* Where an imported asset came from, as the application tells it; the library adds the time. */
struct ProvenanceInput {
    ProvenanceMethod method = ProvenanceMethod::Imported;
    std::string app_id;
    std::string app_version;
    std::optional<std::string> device_instance_id;
    std::optional<std::string> source_locator;
    bool operator==(const ProvenanceInput &) const = default;
};

/* JSON keys: kind, name, members, metadata?, tags?, completeness?, provenance, onNameClash?. */
struct ImportRequest {
    std::string kind;
    std::string name;
    std::vector<MemberInput> members;
    Json metadata; /* null when absent */
    std::vector<std::string> tags;
    Completeness completeness = Completeness::Complete;
    ProvenanceInput provenance;
    OnNameClash on_name_clash = OnNameClash::KindRule;
    bool operator==(const ImportRequest &) const = default;
};

/* JSON keys, all optional: kind, search, tag, deviceInstanceId, sort ("name"), descending
** (false), offset (0), limit (200 when absent, never more than 1,000). */
struct AssetQuery {
    std::optional<std::string> kind{};
    std::optional<std::string> search{};
    std::optional<std::string> tag{};
    std::optional<std::string> device_instance_id{};
    AssetSort sort = AssetSort::Name;
    bool descending = false;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> limit{};
    bool operator==(const AssetQuery &) const = default;
};

/* JSON keys metadata, tags, completeness; an absent (or null) field stays unchanged. */
struct AssetUpdate {
    std::optional<Json> metadata;
    std::optional<std::vector<std::string>> tags;
    std::optional<Completeness> completeness;
    bool operator==(const AssetUpdate &) const = default;
};

/* An asset written by import, rename or restore. `renamed_from` holds the name that was asked
** for when the asset got a numbered name instead. */
struct AssetResult {
    AssetManifest asset;
    std::optional<std::string> renamed_from;
    bool operator==(const AssetResult &) const = default;
};

/* One page of a query: the items and the number of all matches before paging. */
struct AssetPage {
    std::vector<AssetManifest> items;
    std::uint64_t total = 0;
};

/* Bytes waiting in staging/uploads/{id} for an import. */
struct StagedUpload {
    std::string id;
    std::uint64_t bytes = 0;
};

/* The paths an export wrote. */
struct ExportResult {
    std::vector<std::string> files;
};

} // namespace kestrel
