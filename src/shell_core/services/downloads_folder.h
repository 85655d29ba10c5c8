// The user's Downloads folder as the interface may use it for exports: files directly inside
// it, named by plain file names, created, replaced, extended or removed. Nothing else in the
// folder (or outside it) can be reached, an existing file is replaced only when the caller asks
// for it, and nothing is ever written through a link.
#pragma once

#include "commands/result.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace voltane::shell {

enum class DownloadWrite {
    create_new, // refused when a file of that name exists
    replace,    // an existing file of that name is replaced as a whole, at once
    append,     // adds to the end of an existing regular file; refused when there is none
};

// Why a write failed. `exists` marks the one failure callers act on rather than report: a
// create_new write found the name taken, so an export can number its names and try again.
struct DownloadError {
    DownloadError(std::string text, bool name_taken = false)
        : message(std::move(text)), exists(name_taken) {}
    std::string message;
    bool exists;
};

// Checks that `name` can name a file directly in Downloads: not empty, at most 255 bytes of
// UTF-8, no folder part ("/"), no control character, and not beginning with a full stop (no
// hidden files, no "." or "..", and room for the folder's own temporary files).
Status<> check_download_name(std::string_view name);

class DownloadsFolder {
  public:
    // `folder` is created, with its parents, at the first write.
    explicit DownloadsFolder(std::filesystem::path folder);

    const std::filesystem::path &folder() const { return folder_; }

    // Writes `bytes` as the file `name` in the folder, as `how` says, and returns its full
    // path. A replacement is written to a temporary file first and then renamed over the old
    // one, so a failed save never leaves a half-written file in its place. Writes, appends and
    // removals run one at a time.
    Result<std::filesystem::path, DownloadError> write(std::string_view name,
                                                       std::span<const std::uint8_t> bytes,
                                                       DownloadWrite how);

    // Removes the file `name` (a link of that name is removed, not what it leads to). A folder
    // of that name is refused.
    Status<> remove(std::string_view name);

  private:
    std::mutex mutex_;
    std::filesystem::path folder_;
};

} // namespace voltane::shell
