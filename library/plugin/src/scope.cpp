/*
 * Decides whether a path lies in one of the allowed folders. Scope keeps the folder list behind a
 * lock that many readers can share and hands out copies, so the checks run on a snapshot without
 * holding it. A path is resolved through its symbolic links before it is compared with the list,
 * and callers go on with the resolved form.
 */
#include "kestrel/plugin/scope.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kestrel::plugin {

Folders Scope::folders() const {
    std::shared_lock lock(mutex_);
    return folders_;
}

void Scope::allow(fs::path folder) {
    std::unique_lock lock(mutex_);
    folders_.push_back(std::move(folder));
}

namespace {

/* The components of `path`, without the empty one a trailing slash leaves. */
std::vector<fs::path> components(const fs::path &path) {
    std::vector<fs::path> parts;
    for (const auto &part : path.lexically_normal())
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

/* True when `path` equals `folder` or lies below it. Compared by whole components, so
** "/home/a" does not contain "/home/ab". */
bool inside(const fs::path &path, const fs::path &folder) {
    const auto outer = components(folder);
    const auto inner = components(path);
    // A folder without components would contain every path, as the loop below would have nothing
    // to compare. The size check also keeps inner[i] in range.
    if (outer.empty() || inner.size() < outer.size())
        return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (inner[i] != outer[i])
            return false;
    return true;
}

Result<fs::path> resolve_links(const fs::path &path) {
    // Given a null buffer, realpath allocates the result, and the unique_ptr frees it on either
    // return. A path that does not exist is an error, so within accepts existing paths only.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return Error::io(path.string(), errno);
    return fs::path(resolved.get());
}

} // namespace

Result<fs::path> within(const fs::path &path, const Folders &folders) {
    if (!path.is_absolute())
        return Error::make(ErrorCode::InvalidPath, path.string());
    KESTREL_TRY_LET(fs::path resolved, resolve_links(path));
    for (const auto &folder : folders)
        if (inside(resolved, folder))
            return resolved;
    return Error::make(ErrorCode::OutOfScope, path.string());
}

Result<std::vector<MemberInput>> scope_members(std::vector<MemberInput> inputs,
                                               const Folders &folders) {
    for (auto &input : inputs) {
        // A staged source holds the id of an upload and not a path, so no folder applies to it.
        if (input.source.type == MemberSource::Type::Staged)
            continue;
        const fs::path source(input.source.value);
        /* "." and ".." name folders, not files, and ".." would lead out of the checked one. */
        const fs::path name = source.filename();
        if (!source.is_absolute() || name.empty() || name == "." || name == "..")
            return Error::make(ErrorCode::InvalidPath, input.source.value);
        // The source is rewritten onto the resolved folder: if /home/u/link points to /data,
        // /home/u/link/a.wav becomes /data/a.wav, provided /data is allowed.
        KESTREL_TRY_LET(fs::path folder, within(source.parent_path(), folders));
        input.source.value = (folder / name).string();
    }
    return inputs;
}

} // namespace kestrel::plugin
