/*
** The folder scope: the folders outside the library that commands may read sources from or
** export into. A page that could name any path could make the library copy, move or overwrite
** any file the user owns, so every file source and export destination must lie inside one of
** the allowed folders. The list starts empty; nothing in this application adds to it, so the
** interface works with staged uploads and Save a Copy only.
*/
#pragma once

#include "kestrel/error.hpp"
#include "kestrel/types.hpp"

#include <filesystem>
#include <shared_mutex>
#include <vector>

namespace kestrel::plugin {

namespace fs = std::filesystem;

/* Absolute folder paths. */
using Folders = std::vector<fs::path>;

/* The allowed folders, read by every command under a shared lock. */
class Scope {
  public:
    Folders folders() const;
    /* Adds an absolute folder to the allowed list. */
    void allow(fs::path folder);

  private:
    mutable std::shared_mutex mutex_;
    Folders folders_;
};

/*
** Checks that `path` lies inside one of `folders` and returns its canonical form (links
** followed). A relative path is `invalid-path` naming it; a path that cannot be resolved (it
** does not exist, a component is not a folder) is `io`; a canonical path that does not begin,
** component by component, with an allowed folder is `out-of-scope` naming `path`.
*/
Result<fs::path> within(const fs::path &path, const Folders &folders);

/*
** Checks the file and move sources of `inputs` and returns the inputs with each such source
** replaced by its canonical folder joined with its file name; staged uploads pass unchanged.
** A source must be absolute and have a folder and a file name (`invalid-path` naming it); its
** folder is checked with `within`. The file itself is not resolved: a move takes the link, not
** what it points to.
*/
Result<std::vector<MemberInput>> scope_members(std::vector<MemberInput> inputs,
                                               const Folders &folders);

} // namespace kestrel::plugin
