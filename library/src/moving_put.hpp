/*
** The common course of the two operations that bring outside files into the bin, possibly
** moving them: putting an app item ("bin-app-item") and importing a legacy item
** ("legacy-import"). Not installed.
*/
#pragma once

#include "kestrel/library.hpp"

#include <string>
#include <vector>

namespace kestrel::bin {

struct MovingPut {
    std::string op_id; /* empty when the op was never created */
    Result<RecycleEntry> entry;
};

/*
** Records the moves of `inputs`, creates the op of `kind` for `entry` with them, then: writing
** (stage and publish, moving files), verifying (check the objects), the entry written with its
** members, the legacy marker for a "legacy-import" whose entry has a key, the unchanged moved
** sources deleted, committed. On a failure recovery settles the op at once (putting moved
** files back unless the entry was written); the result is the stored entry when the op ended
** committed, else the first error. Staging is left to the caller.
*/
MovingPut put_with_moves(Library &library, OpKind kind, RecycleEntry entry,
                         const std::vector<MemberInput> &inputs);

} // namespace kestrel::bin
