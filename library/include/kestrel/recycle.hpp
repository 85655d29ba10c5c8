/*
** The recycle bin: nothing the user deletes is destroyed at once.
**
** A deleted asset, content captured from a device before the device is overwritten, and an
** item handed over by another part of the application all wait here as `RecycleEntry` records
** whose content stays in the object store. From the bin an entry can be restored (into the
** library, back to its application, or back to its device), pinned against expiry, deleted for
** good, or purged once it has expired.
**
** Two rules keep an entry from being used twice at once:
**   - an entry named by an unsettled op is *held*: it cannot be restored, deleted, purged or
**     taken by another op;
**   - every op that takes an entry up bumps its `useGeneration` and remembers the value; a late
**     step that would remove the entry does so only while the generation is unchanged.
**
** Every function here runs under the library mutex of the command layer, like every other
** `Library` call. Failures are values; messages are the ones the front end shows.
*/
#pragma once

#include "kestrel/asset_types.hpp"
#include "kestrel/bin_types.hpp"
#include "kestrel/library.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrel {

/* ---- listing, pinning --------------------------------------------------------------------- */

/* Every entry, newest `deletedAt` first; entries binned in the same millisecond by id. */
std::vector<RecycleEntry> recycle_list(const Library &library);

/* Sets or clears `pinned` (a pinned entry never expires) and returns the entry. */
Result<RecycleEntry> recycle_pin(Library &library, std::string_view entry_id, bool pinned);

/* ---- restoring into the library ------------------------------------------------------------ */

/*
** Brings an entry back into the library as an asset. A deleted asset returns with its former
** id; an app item (when its kind allows it) or a device capture becomes a new asset whose
** provenance says "restored" by `app` (a capture also names its device and locator). The name
** follows the clash rules of an import. Refused when the entry is held (`held` "recycle entry
** {} is in use by an unfinished op"), its kind is unknown, an app item's kind keeps app items
** to their app, its objects are missing, or an asset with its id exists again (`invalid`
** "asset {} already exists"). The command layer's undo of a delete ends here too, once its
** ticket is dealt with.
*/
Result<AssetResult> recycle_restore(Library &library, std::string_view entry_id,
                                    OnNameClash on_name_clash, const AppIdentity &app);

/* The answer to an undo whose ticket was valid when taken but whose window ended before the
** library could be reached. */
Error undo_window_passed();

/* ---- deleting for good --------------------------------------------------------------------- */

/*
** Removes the given entries (which must exist) and then every object of theirs that nothing
** else references, under one "bin-delete" op that recovery always finishes. Fills `deleted`,
** `objectsRemoved` and `bytesFreed`.
*/
Result<BinDeleteReport> bin_delete(Library &library, std::vector<std::string> entry_ids);

/* Deletes one entry for good, pinned or not; `held` while an op uses it or while the journal
** has records that could not be read at open. */
Result<BinDeleteReport> recycle_delete(Library &library, std::string_view entry_id);

/*
** Deletes the given entries (or, with no list at all, every entry) for good, except those that
** are missing, held, or pinned: the report sorts each id into exactly one of its four lists.
*/
Result<BinDeleteReport> recycle_empty(Library &library,
                                      const std::optional<std::vector<std::string>> &entry_ids);

/*
** Removes every unpinned entry whose time is up: `importExpiresAt` when it has one, otherwise
** 30 days after `deletedAt` (the stored `expiresAt` is not consulted). Held entries stay and are
** reported. Objects are left for garbage collection.
*/
Result<PurgeReport> purge_expired(Library &library);

/* ---- device captures ----------------------------------------------------------------------- */

/* Stores content pulled from a device as a "device-capture" entry, under a "capture" op. */
Result<RecycleEntry> recycle_capture(Library &library, const CaptureRequest &request);

/* Ties an "unassigned" capture to a known device. */
Result<RecycleEntry> recycle_assign_device(Library &library, std::string_view entry_id,
                                           std::string_view device_id);

/*
** Decides how a device capture would go back to the connected device (see `RestorePlan`).
** Only a wrong entry is an error; every reason not to restore is a "refused" plan.
*/
Result<RestorePlan> recycle_plan_restore(Library &library, std::string_view entry_id,
                                         const RestoreContext &context);

/*
** A free locator beside `locator` for a kind that keeps both: "{folder}{base} {n}{ext}" for
** n = 2 … 99,999, cut to the kind's name limit, whose folded form is not in
** `occupied_folded`. None when the number no longer fits or every candidate is taken.
*/
std::optional<std::string> keep_both_locator(std::string_view locator, const KindRegistration &kind,
                                             const std::set<std::string> &occupied_folded);

/*
** After the application wrote the capture back through the committed "device-restore" op
** `op_id`: removes the entry from the bin, unless another op holds it (`held`) or took it up
** since the op began (`invalid`; the entry stays).
*/
Status recycle_finish_capture_restore(Library &library, std::string_view entry_id,
                                      std::string_view op_id);

/* ---- app items back to their application --------------------------------------------------- */

/*
** Claims an app-item entry for the application's writer and returns the "app-restore" op,
** already "writing"; the entry stays in the bin, held, until the finish or the cancel.
*/
Result<Op> recycle_begin_app_restore(Library &library, std::string_view entry_id);

/* The application has written the item back: removes the entry (unless it was taken up since
** the op began) and commits the op. */
Status recycle_finish_app_restore(Library &library, std::string_view entry_id,
                                  std::string_view op_id);

/* The application gave up: the op is interrupted with `error` (or "cancelled by the app"); the
** entry stays in the bin. */
Result<Op> recycle_cancel_app_restore(Library &library, std::string_view op_id,
                                      std::optional<std::string> error);

/* ---- the older storage --------------------------------------------------------------------- */

/*
** Imports items of the application's older storage into the bin, once per legacy key: a key
** imported before answers "already-imported" with its entry. Each item stands alone; one that
** fails does not stop the rest. Results in request order.
*/
std::vector<LegacyResult> recycle_import_legacy(Library &library,
                                                const std::vector<LegacyEntry> &entries);

} // namespace kestrel
