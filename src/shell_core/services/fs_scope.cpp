#include "shell_core/services/fs_scope.h"

#include "shell_core/session_log.h"

#include <system_error>

namespace voltane::shell {

namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path &path) {
    std::error_code ignored;
    fs::path out = fs::weakly_canonical(path, ignored);
    return out.empty() ? path.lexically_normal() : out;
}

// True when `path` is `root` or lies below it; both are resolved paths.
bool is_within(const fs::path &path, const fs::path &root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// weakly_canonical leaves the part of a path that does not exist as written; a link that
// leads nowhere ends the existing part, so any link left in the result is such a link.
bool passes_dangling_link(fs::path path) {
    std::error_code error;
    while (path.has_relative_path()) {
        if (fs::is_symlink(fs::symlink_status(path, error)))
            return true;
        path = path.parent_path();
    }
    return false;
}

} // namespace

FsScope::FsScope(const fs::path &data_dir, const fs::path &log_dir)
    : backups_(resolved(data_dir / "po33-backups")), kits_(resolved(data_dir / "po33-kits")),
      logs_(resolved(log_dir)) {}

Result<fs::path> FsScope::check(const std::string &path, FsAccess access) const {
    const std::string refused = "access to '" + path +
                                "' is not allowed: the interface may only use the po33-backups and "
                                "po33-kits folders and the rotated session logs";
    const fs::path given(path);
    if (!given.is_absolute())
        return fail(refused);
    for (const auto &part : given)
        if (part == "..")
            return fail(refused);

    const fs::path real = resolved(given);
    if (passes_dangling_link(real))
        return fail(refused);
    if (is_within(real, backups_) || is_within(real, kits_))
        return real;
    if (access == FsAccess::read && real.parent_path() == logs_ &&
        is_rotated_log_name(real.filename().string()))
        return real;
    return fail(refused);
}

} // namespace voltane::shell
