/*
** The normal course of each local operation kind, driven step by step through the library's
** journal and store primitives, exactly as the asset, recycle-bin and app-item operations run
** them: create the op, move it through its states around the work, and on any failure hand
** the op to `after_failure`. The recovery tests stop these at every fault point.
*/
#pragma once

#include "kestrel/library.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrel::testing {

struct OpRun {
    std::string op_id;  /* empty when the op was never created */
    std::string record; /* the asset or entry the op creates or works on */
    Status status;
};

/* "import": planned, writing (stage and publish), verifying (check), asset, committed. */
OpRun import_asset(Library &library, std::string name, const std::vector<MemberInput> &inputs);

/* "capture": as import, ending in a device-capture entry instead of an asset. */
OpRun capture(Library &library, const std::vector<MemberInput> &inputs);

/* "delete-to-bin": planned, writing, entry written, asset removed, committed. */
OpRun delete_to_bin(Library &library, const std::string &asset_id);

/* "restore-from-bin": planned, writing, asset written, entry removed, committed. */
OpRun restore_from_bin(Library &library, const std::string &entry_id);

/* "bin-delete": planned (detail lists entries and objects), writing, entries removed, their
** unreferenced objects removed, committed. */
OpRun bin_delete(Library &library, const std::vector<std::string> &entry_ids);

/* "app-restore": the entry is claimed, planned, writing, then the finish removes the entry
** and commits. */
OpRun app_restore(Library &library, const std::string &entry_id);

/* "bin-app-item" or "legacy-import": moves recorded, planned, writing (move and publish),
** verifying (check), entry written, marker (legacy), moved sources removed, committed. */
OpRun put_app_item(Library &library, OpKind kind, const std::vector<MemberInput> &inputs,
                 std::optional<std::string> legacy_key = std::nullopt);

} // namespace kestrel::testing
