/*
** Durable file primitives. Every record write of the library rests on these; each flush,
** rename and folder sync below exists to survive a crash or power cut at any instant.
*/
#pragma once

#include "kestrel/error.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel {

namespace fs = std::filesystem;

/* An owned file descriptor, closed when it goes out of scope. */
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset();
    /* Closes now and reports a failed close (which can mean lost data on some file systems). */
    Status close(std::string_view what);

  private:
    int fd_ = -1;
};

/* Opens `path` read-only (close-on-exec). Failure: `io` with the errno kept. */
Result<UniqueFd> open_read(const fs::path &path);

/* Creates `path` exclusively for writing with mode 0o666 before the umask; an existing file is
** `io` with errno EEXIST. */
Result<UniqueFd> create_new(const fs::path &path);

/* Creates `dir` and its missing parents (0o777 before the umask). */
Status make_dirs(const fs::path &dir);

/* Opens the folder read-only, flushes it and closes it, so that names created, renamed or
** removed in it survive a power cut. */
Status sync_dir(const fs::path &dir);

/* Flushes an open file's data and metadata to disk. Every flush of the library, of files and
** folders alike, goes through here. */
Status sync_fd(int fd, std::string_view what);

/* How many flushes `sync_fd` has asked of the kernel in this process so far: the price of
** durability, counted for benchmarks and tests (one relaxed atomic increment per flush). */
std::uint64_t fsync_count();

/* Writes all of `bytes`, retrying short and interrupted writes. */
Status write_all(int fd, std::span<const char> bytes, std::string_view what);

/*
** Replaces dir/name atomically with `bytes`: the content goes to a fresh ".tmp-{uuid}" file in
** `dir`, is flushed, renamed over the target, and the folder is flushed. Readers see either the
** old file or the whole new one. On failure the temporary file is removed (best effort) and the
** old file is untouched. Fault point "write-durable:before-rename".
**
** With `sync_folder` false the final folder flush is left out: the new content is still on disk
** before its name appears, but a power cut may undo the rename and bring back the old file.
** Only for callers to whom the old version is as good after a power cut.
*/
Status write_durable(const fs::path &dir, std::string_view name, std::string_view bytes,
                     bool sync_folder = true);

/* `write_durable` of `value` in the stored JSON form; serialisation failure is `json`. */
Status write_json(const fs::path &dir, std::string_view name, const nlohmann::ordered_json &value,
                  bool sync_folder = true);

/* Deletes `path` and flushes its folder. A file that does not exist is success (no sync). */
Status remove_durable(const fs::path &path);

/* Creates `dst` exclusively and copies `src` into it, flushed. On failure after `dst` was
** created, `dst` is removed. The folder is not flushed. */
Status copy_new(const fs::path &src, const fs::path &dst);

/* Hard-links `dst` to `src`; when linking is impossible for a reason other than `dst` existing
** (another file system, no link support) falls back to `copy_new`. An existing `dst` is
** reported as `io` with errno EEXIST. */
Status link_or_copy(const fs::path &src, const fs::path &dst);

/* Renames without ever replacing an existing `dst` (renameat2 RENAME_NOREPLACE). Where the
** kernel or file system lacks that mode, checks for `dst` without following links and then
** renames; an existing `dst` is `io` with errno EEXIST either way. */
Status rename_no_replace(const fs::path &src, const fs::path &dst);

/* Deletes a staging file; a missing file is success; no folder flush. */
Status remove_staged(const fs::path &path);

/* The whole content of `path`. Failure: `io` with the errno kept. */
Result<std::string> read_whole(const fs::path &path);

/* True when something (a file, folder or dangling link) exists at `path`. */
bool exists_no_follow(const fs::path &path);

} // namespace kestrel
