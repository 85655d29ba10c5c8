/*
** App items: records of the application's own stores (outside the library) that the user
** deleted there. The application hands such an item to the library, which keeps it in the
** recycle bin as an "app-item" entry; only after the library has accepted it does the
** application remove it from its own store. Accepting may move files into the object store.
**
** Also the helpers for items that move files into the library: the "(restored)" names a moved
** file gets when it is put back beside a newer file, the ids of legacy markers, and the careful
** deletion of a moved source once its content is safe.
*/
#pragma once

#include "kestrel/bin_types.hpp"
#include "kestrel/error.hpp"
#include "kestrel/fsutil.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class Library;

/*
** The bin entries an app-item put may be a repeat of: entries of the request's kind, not in
** `held`, with an "app-item" body from the same store and record (exact comparison).
*/
std::vector<RecycleEntry> same_app_item(const Library &library, const AppItemRequest &request,
                                        const std::set<std::string> &held);

/*
** Puts an app item into the bin and returns its entry.
**
** Checks first, touching nothing: the kind is registered, the name valid, the origin named,
** the member inputs sound (moves allowed). A put that repeats an earlier one (an application
** that stopped before removing the item from its own store) is recognised by its member paths
** and content: the earlier entry is returned, the request's staged uploads and unchanged move
** sources are removed, and nothing is written. Otherwise a "bin-app-item" op stages and
** publishes the members (moving files), writes the entry and then deletes the moved sources
** that are unchanged. If it fails before the entry is written, the moved files go back where
** they were (or beside a newer file there, as "(restored)").
*/
Result<RecycleEntry> recycle_put_app_item(Library &library, const AppItemRequest &request);

} // namespace kestrel

namespace kestrel::app_items {

/* `invalid` "an app item names its app store and record" unless both are non-empty once outer
** white space is removed. */
Status check_origin(const AppOrigin &origin);

/* The number of "(restored)" names tried beside one file. */
inline constexpr int beside_limit = 999;

/*
** The candidate names beside `path`, in order: "{stem} (restored){ext}", then
** "{stem} (restored {n}){ext}" for n = 2..999. The extension starts at the last full stop
** of the file name, unless that full stop is its first character.
*/
std::vector<fs::path> beside_names(const fs::path &path);

/* The first candidate beside `path` that does not exist; `invalid` "no free name beside
** {path}" when all are taken. */
Result<fs::path> beside(const fs::path &path);

/* The id of the marker for a legacy key: the first 32 hex digits of the key's SHA-256,
** grouped 8-4-4-4-12. */
std::string marker_id(std::string_view legacy_key);

/*
** Deletes `from` (durably) only if it is still the plain file whose content has hash
** `tagged_hash`. Returns nothing when it was deleted or is already gone, otherwise the reason
** it stays: "no longer a plain file", "changed since it was binned", or the failure's message.
*/
std::optional<std::string> remove_if_unchanged(const fs::path &from, std::string_view tagged_hash);

} // namespace kestrel::app_items
