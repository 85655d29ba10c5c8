/*
** What the library does with assets: kinds, uploads, import, queries, changes, deletion into
** the recycle bin, export and raw object reads.
**
** Every operation is a free function over an open `Library` and, like every library call, runs
** under the command layer's library mutex. Failures come back as `Error` values with the
** library's codes and messages. Operations that touch more than one file (import, delete) run
** under a journal op: a failure part-way is handed to `after_failure` at once, and the next
** open settles anything a crash left behind.
*/
#pragma once

#include "kestrel/asset_types.hpp"
#include "kestrel/library.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

/* Numbered names are tried from 2 up to this number. */
inline constexpr std::uint64_t max_name_number = 99'999;
/* A page of `list_assets` holds this many items when the query gives no limit ... */
inline constexpr std::uint64_t default_page_size = 200;
/* ... and never more than this many. */
inline constexpr std::uint64_t max_page_size = 1'000;

/* ---- kinds and names ------------------------------------------------------------------- */

/*
** Validates every registration first, then stores all of them, replacing registrations with
** the same id. Refused, with nothing stored: an id that is empty or holds white space or a
** control character (`invalid` "kind id {}", quoted), and a `maxNameBytes` of 0 (`invalid`
** "kind {} has maxNameBytes 0"). Registrations live in memory only.
*/
Status register_kinds(Library &library, const std::vector<KindRegistration> &kinds);

/* The registration of `kind_id`; `unknown-kind` with the id when it is not registered. */
Result<KindRegistration> find_kind(Library &library, std::string_view kind_id);

/* A name that is free among a kind's assets, and the name asked for when it had to be
** numbered. */
struct ChosenName {
    std::string name;
    std::optional<std::string> renamed_from;
};

/*
** Decides the name an asset of `kind` gets for the cleaned `name`, comparing folded names
** (per the kind's `caseInsensitiveNames`) with those of the kind's other assets (all but
** `except_asset_id`). A free name is used as it is. A taken name is numbered ("Kit 2",
** "Kit 3", ... up to `max_name_number`, within the kind's byte limit) only when `on_clash` is
** kind-rule and the kind's relocation is keep-both; otherwise, or when no number is free,
** the result is `name-taken` with the name.
*/
Result<ChosenName> choose_name(const Library &library, const KindRegistration &kind,
                               const std::string &name, OnNameClash on_clash,
                               std::optional<std::string_view> except_asset_id = std::nullopt);

/* ---- bringing content in --------------------------------------------------------------- */

/*
** Stores uploaded bytes as staging/uploads/{new id}: created exclusively, written, flushed and
** read back (`hash-mismatch` when the re-read differs). The upload waits there for an import,
** which removes it; garbage collection removes uploads left unused for a day. (The command
** layer refuses a JSON body before calling this.)
*/
Result<StagedUpload> stage_bytes(Library &library, std::string_view bytes);

/*
** Imports a new asset:
**   1. the kind must be registered, the name valid under its limit, the member inputs good
**      (no moves), and the name free or numbered by `choose_name`; a refusal here changes
**      nothing (staged uploads stay for a retry);
**   2. an "import" op is written, moved to writing while the members are staged and published,
**      to verifying while the published objects are checked, and to committed once the
**      manifest is written (provenance time now, source locator cleaned by `clean_locator`).
** The op's staging folder and the uploads used are removed whether the import succeeds or
** fails, except after an injected fault, which stands for a crash and leaves everything to
** the next open. A failure after the op exists runs recovery on it at once: if recovery finds
** the asset committed, the stored asset is the result; otherwise the error is returned.
*/
Result<AssetResult> import_asset(Library &library, const ImportRequest &request);

/*
** The source locator as it is stored: an absolute path becomes its last component when the
** file exists or when it lies under the home folder (HOME, else USERPROFILE), so that full
** paths of the user's files are never kept; anything else stays as given.
*/
std::string clean_locator(std::string_view locator);

/* ---- reading and changing --------------------------------------------------------------- */

/*
** The assets that pass every filter the query gives (kind equal; provenance device equal;
** some tag equal to the tag; the name, or else some tag, containing the search text; tags and
** search folded case-insensitively), sorted by folded name, `createdAt` or `updatedAt` with
** ties by id, reversed as a whole when descending, then paged. `total` counts every match.
*/
AssetPage list_assets(const Library &library, const AssetQuery &query);

/* The asset `id`; `not-found` "asset {}". */
Result<AssetManifest> get_asset(const Library &library, std::string_view id);

/* Replaces the fields the update gives, sets `updatedAt`, writes the asset and returns it. One
** record file changes, so no journal op is needed. */
Result<AssetManifest> update_asset(Library &library, std::string_view id,
                                   const AssetUpdate &update);

/*
** Renames an asset within its kind's relocation rule: "none" refuses every rename
** (`relocation-refused` "{kind} names are fixed"), "in-place-shorter" refuses a name longer in
** bytes than the current one ("{kind} names can only stay the same length or get shorter"),
** "keep-both" allows any. The name must be valid and free among the kind's other assets, or
** numbered as `choose_name` says.
*/
Result<AssetResult> rename_asset(Library &library, std::string_view id, std::string_view name,
                                 OnNameClash on_clash = OnNameClash::KindRule);

/*
** Moves an asset into the recycle bin under a "delete-to-bin" op: the new entry (holding the
** whole manifest) is written, then the asset record removed. Objects stay: the entry still
** references them. An asset that an unsettled import still holds is `held` "asset {} is
** waiting on recovery". Returns the new entry; the undo token is the command layer's.
*/
Result<RecycleEntry> delete_asset(Library &library, std::string_view id);

/* ---- taking content out ---------------------------------------------------------------- */

/*
** The asset's name made safe as a file name: each of " * / : < > ? \ | and every control
** character becomes "_", trailing spaces and full stops go, and an empty result or one that
** begins with a full stop gets a leading "_".
*/
std::string file_system_name(std::string_view name);

/*
** Writes the asset's files into `dest_dir`, which must be an absolute path to an existing
** folder (`invalid` "{} is not a folder"). Whether the folder is one the user allowed is the
** command layer's check, made before this call. See `export_members`.
*/
Result<ExportResult> export_asset(Library &library, std::string_view id, const fs::path &dest_dir,
                                  OnNameClash on_clash = OnNameClash::KindRule);

/*
** Writes `members` under `name` into the existing folder `dest_dir`: one member as the file
** "{fs name}{extension of its path}", several into a new folder "{fs name}" at their member
** paths. Candidates "{}{}" then "{} {n}{}" (n = 2, 3, ...) are created exclusively; a taken
** candidate moves on to the next with kind-rule and fails `name-taken` with refuse. Every file
** is copied from its object while hashing and flushed; content that does not match the member's
** hash is `hash-mismatch` "object {}" and whatever this export created is removed again. No
** members: `invalid` "{name} has nothing to export". Returns the files written.
*/
Result<ExportResult> export_members(Library &library, std::string_view name,
                                    const std::vector<Member> &members, const fs::path &dest_dir,
                                    OnNameClash on_clash = OnNameClash::KindRule);

/*
** The bytes of the object named `hash` ("sha256:" form; `invalid` otherwise), read whole and
** checked: `not-found` "object {}" when missing, `hash-mismatch` "object {}" when the content
** differs (the object is left where it is).
*/
Result<std::string> read_object(Library &library, std::string_view hash);

/* The open report with `recoveryRequired` recomputed now: every op in "recovery-required",
** sorted by id. */
OpenReport status(const Library &library);

} // namespace kestrel
