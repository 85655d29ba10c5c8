/*
** Helpers for items that move files into the library: the "(restored)" names a moved file
** gets when it is put back beside a newer file, the ids of legacy markers, and the careful
** deletion of a moved source once its content is safe.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/fsutil.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrel::app_items {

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
