/*
** Moved files: deleting sources once they are safe in the store, and putting them back when
** the operation that moved them did not finish.
*/
#include "kestrel/app_items.hpp"

#include "kestrel/fault.hpp"
#include "kestrel/hash.hpp"
#include "kestrel/library.hpp"
#include "text.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace app_items {

std::vector<fs::path> beside_names(const fs::path &path) {
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    const bool has_ext = dot != std::string::npos && dot != 0;
    const std::string stem = has_ext ? name.substr(0, dot) : name;
    const std::string ext = has_ext ? name.substr(dot) : "";
    std::vector<fs::path> names;
    names.reserve(beside_limit);
    names.push_back(path.parent_path() / (stem + " (restored)" + ext));
    for (int n = 2; n <= beside_limit; ++n)
        names.push_back(path.parent_path() /
                        (stem + " (restored " + std::to_string(n) + ")" + ext));
    return names;
}

Result<fs::path> beside(const fs::path &path) {
    for (const fs::path &candidate : beside_names(path))
        if (!exists_no_follow(candidate))
            return candidate;
    return Error::make(ErrorCode::Invalid, "no free name beside " + path.string());
}

std::string marker_id(std::string_view legacy_key) {
    const std::string hex = hash::hash_bytes(legacy_key);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

std::optional<std::string> remove_if_unchanged(const fs::path &from, std::string_view tagged_hash) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        return Error::io(from.string(), errno).message;
    }
    if (!S_ISREG(st.st_mode))
        return std::string("no longer a plain file");
    auto digest = hash::hash_file(from);
    if (!digest)
        return digest.error().message;
    if (hash::tagged(digest->hex) != tagged_hash)
        return std::string("changed since it was binned");
    if (Status removed = remove_durable(from); !removed)
        return removed.error().message;
    return std::nullopt;
}

} // namespace app_items

namespace {

/* True when `path` is a file whose content hashes to `hex`; unreadable counts as different. */
bool holds(const fs::path &path, std::string_view hex) {
    auto digest = hash::hash_file(path);
    return digest && digest->hex == hex;
}

/* True when both paths name the very same file (device and inode). */
bool same_file(const fs::path &a, const fs::path &b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

/* Gives `src` the name `dst` without ever replacing `dst`: a hard link where possible, else a
** no-replace rename. */
Status link_no_replace(const fs::path &src, const fs::path &dst) {
    if (::link(src.c_str(), dst.c_str()) == 0)
        return {};
    if (errno == EEXIST)
        return Error::io(dst.string(), EEXIST);
    return rename_no_replace(src, dst);
}

} // namespace

/*
** The content may still be in the op's staging file, or only in the store. It goes back to its
** old path; if the user has put a new file there meanwhile, the old content goes beside it
** under a "(restored)" name. Nothing that exists is ever replaced.
*/
Status Library::put_back(const Op &op, const MoveRecord &move) {
    KESTREL_TRY_LET(std::string hex, hash::parse(move.hash));
    const fs::path from = move.from;
    const fs::path staged = staging_dir(op.id) / std::to_string(move.index);
    const fs::path object = store_.object_path(hex);
    const fs::path tmp =
        from.parent_path() / (".tmp-" + op.id + "-" + std::to_string(move.index));
    ::unlink(tmp.c_str());

    fs::path dest = from;
    if (exists_no_follow(from)) {
        if (holds(from, hex))
            return sync_dir(from.parent_path());
        for (const fs::path &name : app_items::beside_names(from))
            if (exists_no_follow(name) && holds(name, hex))
                return sync_dir(name.parent_path());
        KESTREL_TRY_LET(dest, app_items::beside(from));
    }

    const bool have_staged = exists_no_follow(staged);
    if (!have_staged && !exists_no_follow(object) && dest == from)
        return {}; /* never moved: nothing to put back */

    KESTREL_TRY(make_dirs(dest.parent_path()));
    if (have_staged && !same_file(staged, object)) {
        KESTREL_TRY(link_no_replace(staged, dest));
    } else {
        /* The staging file is the object itself (or gone): hand out a private copy, never a
        ** link to an immutable object the user might later edit. */
        KESTREL_TRY(store_.verify(hex));
        KESTREL_TRY(copy_new(object, tmp));
        Status linked = link_no_replace(tmp, dest);
        ::unlink(tmp.c_str());
        KESTREL_TRY(linked);
    }
    return sync_dir(dest.parent_path());
}

std::vector<std::string> Library::remove_moved_sources(const Op &op) {
    std::vector<std::string> left;
    for (const MoveRecord &move : op.moves)
        if (auto reason = app_items::remove_if_unchanged(move.from, move.hash))
            left.push_back(move.from + ": " + *reason);
    return left;
}

Status Library::finish_moves(Op &op) {
    KESTREL_TRY(fault::point("finish-moves"));
    std::vector<std::string> left = remove_moved_sources(op);
    if (left.empty())
        return {};
    op.error = "left in place: " + join(left, "; ");
    return put_op(op);
}

Status Library::ensure_marker(std::string_view legacy_key, std::string_view entry_id) {
    const std::string id = app_items::marker_id(legacy_key);
    if (markers_.contains(id))
        return {};
    return put_marker(
        LegacyMarker{current_schema, id, std::string(legacy_key), std::string(entry_id), now()});
}

} // namespace kestrel
