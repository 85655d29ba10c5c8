// The part of the file system the interface may touch: the folders "po33-backups" and
// "po33-kits" of the data folder and everything below them (read and write), and the rotated
// session logs of the log folder ("session_*.log", "session.log.*", read only). Nothing else.
#pragma once

#include "commands/result.h"

#include <filesystem>
#include <string>

namespace voltane::shell {

enum class FsAccess { read, write };

class FsScope {
  public:
    FsScope(const std::filesystem::path &data_dir, const std::filesystem::path &log_dir);

    // Checks `path` and returns it with every link resolved, ready to use. Refused: relative
    // paths, any ".." component (even one that would end up inside), a path whose resolved
    // form lies outside the scope, and a path passing through a link that leads nowhere (a
    // write there would create a file wherever the link points).
    Result<std::filesystem::path> check(const std::string &path, FsAccess access) const;

  private:
    std::filesystem::path backups_;
    std::filesystem::path kits_;
    std::filesystem::path logs_;
};

} // namespace voltane::shell
