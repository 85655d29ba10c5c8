/*
** Lookups and refusals shared by the recycle-bin operations (not installed).
*/
#pragma once

#include "kestrel/library.hpp"

#include <string>
#include <string_view>

namespace kestrel::bin {

inline Error entry_not_found(std::string_view id) {
    return Error::make(ErrorCode::NotFound, "recycle entry " + std::string(id));
}

/* The entry `id`, copied out of the map, or `not-found` "recycle entry {id}". */
inline Result<RecycleEntry> find_entry(const Library &library, std::string_view id) {
    auto it = library.entries().find(std::string(id));
    if (it == library.entries().end())
        return entry_not_found(id);
    return it->second;
}

/* The op `id`, or `not-found` "op {id}". */
inline Result<Op> find_op(const Library &library, std::string_view id) {
    auto it = library.ops().find(std::string(id));
    if (it == library.ops().end())
        return Error::make(ErrorCode::NotFound, "op " + std::string(id));
    return it->second;
}

/* The refusal of restoring or deleting an entry an unsettled op still uses. */
inline Error entry_in_use(std::string_view id) {
    return Error::make(ErrorCode::Held,
                       "recycle entry " + std::string(id) + " is in use by an unfinished op");
}

/* The refusal of taking up an entry an unsettled op holds. */
inline Error entry_held(std::string_view id) {
    return Error::make(ErrorCode::Held,
                       "recycle entry " + std::string(id) + " is held by an unfinished op");
}

/*
** True when a journal record could not be read at open. Such an op might still need any entry,
** so the bin deletes and purges nothing while this is so.
*/
inline bool journal_unreadable(const Library &library) {
    for (const std::string &label : library.corrupt())
        if (label.starts_with("journal/"))
            return true;
    return false;
}

/* The refusal of removing an entry that was taken up again after `op_id` began. */
inline Error used_since(std::string_view entry_id, std::string_view op_id) {
    return Error::make(ErrorCode::Invalid, "entry " + std::string(entry_id) +
                                               " has been used since op " + std::string(op_id) +
                                               " began, so it stays in the bin");
}

/*
** Hands the op `op_id` that `failure` stopped to recovery. True when recovery found the work
** complete (the op ended "committed"): the caller then answers with success. The caller
** otherwise reports `failure` itself, the first error, whatever recovery ran into.
*/
inline bool recovered_committed(Library &library, std::string_view op_id, const Error &failure) {
    auto committed = library.after_failure(op_id, failure);
    return committed && *committed;
}

} // namespace kestrel::bin
