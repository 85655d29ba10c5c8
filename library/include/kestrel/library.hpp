/*
** The asset library: one open library folder, its records in memory, its object store and its
** journal.
**
** Opening takes an exclusive lock on "library.lock" (one process at a time), creates the
** folders, reads or creates "library.json", loads the five record folders and settles every
** unsettled operation of the journal. Every change to a record is written durably to its file
** first and only then applied to the in-memory maps, so memory never holds a state that is not
** on disk. A `Library` is not thread-safe: the command layer serialises calls with one mutex.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/fsutil.hpp"
#include "kestrel/store.hpp"
#include "kestrel/types.hpp"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

/* Milliseconds since the Unix epoch. */
using Clock = std::function<Millis()>;

/* The real-time clock; a clock set before the epoch reads 0. */
Millis system_now();

struct LibraryOptions {
    fs::path root;
    Clock clock = system_now;
};

class Library;
struct RecoveryOutcome;

struct Opened {
    std::unique_ptr<Library> library;
    OpenReport report;
};

/* What `remove_unreferenced` deleted. */
struct RemovedObjects {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

/* Folder names under the root, in the order opening creates them. */
inline constexpr std::array<std::string_view, 8> library_dirs{
    "assets", "recycle", "journal", "devices", "legacy", "staging", "staging/uploads",
    "objects/sha256"};

class Library {
  public:
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    /*
    ** Opens (creating if needed) the library at `options.root`. Fails with `locked` when
    ** another process holds it, `corrupt` when "library.json" cannot be read, `invalid` when
    ** it was written by a newer version, and `io` for file-system failures (including any
    ** failure of journal recovery). The lock is released when the `Library` is destroyed.
    */
    static Result<Opened> open_inner(LibraryOptions options);

    const fs::path &root() const { return root_; }
    Store &store() { return store_; }
    Millis now() const { return clock_(); }
    const OpenReport &open_report() const { return report_; }

    const std::map<std::string, AssetManifest> &assets() const { return assets_; }
    const std::map<std::string, RecycleEntry> &entries() const { return entries_; }
    const std::map<std::string, Op> &ops() const { return ops_; }
    const std::map<std::string, DeviceInstance> &devices() const { return devices_; }
    const std::map<std::string, LegacyMarker> &markers() const { return markers_; }
    std::map<std::string, KindRegistration> &kinds() { return kinds_; }
    /* Labels of the record files that could not be read at open. */
    const std::vector<std::string> &corrupt() const { return report_.corrupt; }

    /* ---- records ---------------------------------------------------------------------- */

    /* "{id}.json"; an id that is not a canonical UUID is `corrupt` "record id \"…\" is not a
    ** UUID". */
    static Result<std::string> record_file(std::string_view id);

    /*
    ** Reads one record of kind T (AssetManifest, RecycleEntry, Op, DeviceInstance,
    ** LegacyMarker) again from disk. No file: an empty optional. A file that does not parse or
    ** whose id differs: `corrupt` with its label and the reason.
    */
    template <class T> Result<std::optional<T>> read_record(std::string_view id) const;

    /* Durable write of the record file, then the in-memory copy is replaced. Fault points
    ** "put-asset", "put-entry", "put-marker" fire before the write. */
    Status put_asset(const AssetManifest &asset);
    Status put_entry(const RecycleEntry &entry);
    Status put_op(const Op &op);
    Status put_device(const DeviceInstance &device);
    Status put_marker(const LegacyMarker &marker);

    /* Durable removal of the record file (a missing file is fine), then of the in-memory
    ** copy. Fault points "drop-asset", "drop-entry" fire before the removal. */
    Status drop_asset(std::string_view id);
    Status drop_entry(std::string_view id);

    /* ---- content ---------------------------------------------------------------------- */

    /* staging/uploads/{id}; `invalid` "staged upload id \"…\"" unless `id` is a canonical
    ** UUID. */
    Result<fs::path> upload_path(std::string_view id) const;

    /* staging/{op id}: where an operation stages its members. */
    fs::path staging_dir(std::string_view op_id) const { return root_ / "staging" / op_id; }

    /*
    ** Stages every input (copying, moving or linking an upload into staging/{op id}/{index})
    ** and publishes it as an object; returns the members in input order. Moves need their
    ** `MoveRecord` in `moves`. Stops at the first failure; objects already published stay.
    ** Fault points "move:after-rename", "publish:before-link", "publish:after-link".
    */
    Result<std::vector<Member>> stage_and_publish_moving(std::string_view op_id,
                                                         const std::vector<MemberInput> &inputs,
                                                         const std::vector<MoveRecord> &moves);

    /* Each member's object exists and has the member's length (no re-hash). */
    Status check_published(const std::vector<Member> &members) const;

    /* Full re-hash of the member's object (quarantining a wrong one) and a length check. */
    Result<std::uint64_t> verify_member(const Member &member);
    /* `verify_member` for each, stopping at the first failure. */
    Status verify_members(const std::vector<Member> &members);
    /* "{hash}: {message}" for every member that fails `verify_member`. */
    std::vector<std::string> member_failures(const std::vector<Member> &members);

    /* Removes staging/{op id} and the uploads the inputs used, ignoring errors. */
    void clean_staging(std::string_view op_id, const std::vector<MemberInput> &inputs);

    /* ---- journal ---------------------------------------------------------------------- */

    /* A fresh "planned" op in memory only. */
    Op new_op(OpKind kind, std::optional<std::string> asset_id,
              std::optional<std::string> entry_id) const;
    /* `new_op` written to the journal before any work starts. */
    Result<Op> op_create(OpKind kind, std::optional<std::string> asset_id,
                         std::optional<std::string> entry_id);
    /* Moves `op` to `state` (history and `updatedAt` follow) and writes it. The caller checks
    ** that the move is allowed. Fault point "op-move:{state}" fires before the write. */
    Status op_move(Op &op, OpState state);
    /* An op written with its `moves` and, as `objects`, the distinct hashes of the moves. */
    Result<Op> moving_op(OpKind kind, std::string entry_id, std::vector<MoveRecord> moves);
    /* Hashes every move source and records {index, path, hash, length}. */
    Result<std::vector<MoveRecord>> record_moves(const std::vector<MemberInput> &inputs) const;

    /* All ops (or only the unsettled ones) by `createdAt`, then id. */
    std::vector<Op> journal_list(bool unsettled_only) const;
    /* The op `id` if it is a device op; `not-found` or `invalid` otherwise. */
    Result<Op> device_op(std::string_view id) const;
    std::set<std::string> held_entries() const;
    std::set<std::string> held_assets() const;
    /* Adds 1 to the entry's `useGeneration`, writes it and returns the new value. */
    Result<std::uint64_t> claim_entry(std::string_view entry_id);

    /* Journal commands for device operations; each returns the op after the change. */
    Result<Op> journal_begin(const OpBegin &begin);
    Result<Op> journal_advance(std::string_view op_id, OpState state,
                               std::optional<Json> detail);
    Result<Op> journal_fail(std::string_view op_id, std::string error, bool outcome_known);
    Result<Op> journal_resolve(std::string_view op_id, OpState resolution);
    Result<Op> journal_attach_recovery(std::string_view op_id, std::string_view entry_id);

    /* Whether the device capture `entry_id` may be restored to `device_id`. */
    Status check_restore_device(std::string_view entry_id,
                                const std::optional<std::string> &device_id) const;

    /* ---- recovery --------------------------------------------------------------------- */

    /*
    ** Brings one op to the state the records on disk call for (see recovery.cpp) and closes
    ** the recovery: error text, staging clean-up, the transition. Returns the transition made,
    ** if any. A file-system failure is returned and leaves the op as it was on disk.
    */
    Result<std::optional<RecoveredOp>> recover_op(Op op, std::optional<std::string> error_text);

    /* Recovery of `op_id` right after `error` stopped it; nothing for an injected fault (it
    ** stands for a crash). True when the op ended "committed". */
    Result<bool> after_failure(std::string_view op_id, const Error &error);

    /* Puts one moved file of `op` back at its old path, or beside it as "(restored)". */
    Status put_back(const Op &op, const MoveRecord &move);

    /* Deletes the moved sources that are unchanged; returns "{path}: {reason}" for each
    ** source left in place. */
    std::vector<std::string> remove_moved_sources(const Op &op);
    /* `remove_moved_sources`, writing "left in place: …" into the op's error when any stayed.
    ** Fault point "finish-moves" fires before anything is deleted. */
    Status finish_moves(Op &op);

    /* Writes the marker for `legacy_key` naming `entry_id` unless it exists. */
    Status ensure_marker(std::string_view legacy_key, std::string_view entry_id);

    /* ---- recycle bin (the parts recovery and the journal need) ------------------------- */

    /* A new entry: fresh id, `deletedAt` now, `expiresAt` 30 days later, generation 0. */
    RecycleEntry new_entry(std::string kind, std::string name, EntryBody body) const;

    /* ---- garbage collection ----------------------------------------------------------- */

    /* Hex hashes named by assets, recycle entries and unsettled ops. */
    std::set<std::string> referenced_objects() const;
    /* Deletes the given objects ("sha256:" form) that nothing references; nothing at all when
    ** a record was unreadable at open. */
    Result<RemovedObjects> remove_unreferenced(const std::vector<std::string> &hashes);
    /* Sweeps stale staging folders, old uploads and unreferenced objects. */
    Result<GcReport> gc();

  private:
    Library(fs::path root, Clock clock, UniqueFd lock);

    template <class T>
    void load_dir(std::string_view dir_name, std::map<std::string, T> &into, Status &failure);
    template <class T>
    Status put_record(std::string_view dir_name, const T &record, bool sync_folder = true) const;
    Status recover();
    Result<Op> journal_op(std::string_view op_id) const;
    Status recover_local(Op &op, RecoveryOutcome &outcome);
    Status recover_moves(Op &op, RecoveryOutcome &outcome);
    Status publish(const Staged &staged);

    fs::path root_;
    Clock clock_;
    UniqueFd lock_;
    Store store_;
    std::map<std::string, AssetManifest> assets_;
    std::map<std::string, RecycleEntry> entries_;
    std::map<std::string, Op> ops_;
    std::map<std::string, DeviceInstance> devices_;
    std::map<std::string, LegacyMarker> markers_;
    std::map<std::string, KindRegistration> kinds_;
    OpenReport report_;
};

} // namespace kestrel
