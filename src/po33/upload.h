// Staged uploads: a recording or a backup body sent in Base64 pieces by clients that cannot send
// a raw request body. A command then names the upload in its "po33-upload" header instead of
// sending the bytes, and takes the upload out of the table.
#pragma once

#include "commands/result.h"
#include "po33/error.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace voltane::po33 {

// The largest piece one po33_upload_chunk may carry, decoded, and the longest Base64 text that
// could still decode to no more than it (and a little more; the decoded size is checked too).
inline constexpr std::size_t kMaxChunkBytes = 4194304;
inline constexpr std::size_t kMaxChunkTextLength = 5592409;

// The table of uploads in progress. One mutex guards the map and is held only while a slot is
// looked up, changed, inserted or removed.
class Uploads {
  public:
    // Opens an upload of `total` bytes and returns its id. At most two uploads are kept: older
    // ones are dropped, lowest id first, so an abandoned upload cannot hold memory for long.
    // Refuses an empty upload ("upload") and a total no recording can reach ("too-long").
    // Nothing is allocated for the bytes until they arrive.
    Result<std::uint32_t, Po33Error> begin(std::uint64_t total);

    // Appends the Base64 `text` at `offset`. Every refusal of a known upload drops it whole:
    // the client starts over rather than patch an upload that lost a piece. Errors: "upload"
    // (chunk too large, not Base64, unknown id, empty chunk, wrong offset, more bytes than
    // declared) and "no-memory".
    Status<Po33Error> chunk(std::uint32_t id, std::uint64_t offset, std::string_view text);

    // Drops the upload if it is kept; unknown ids are ignored.
    void discard(std::uint32_t id);

    // Removes the upload and returns its bytes. Errors "upload": no such upload, or fewer bytes
    // arrived than it declared (the upload is gone either way).
    Result<std::vector<std::uint8_t>, Po33Error> take(std::uint32_t id);

  private:
    struct Slot {
        std::vector<std::uint8_t> bytes; // received so far
        std::uint64_t total = 0;         // declared length
    };

    Status<Po33Error> append(std::uint32_t id, std::uint64_t offset, std::vector<std::uint8_t> data);

    std::mutex mutex_;
    std::map<std::uint32_t, Slot> slots_;
    std::uint32_t last_id_ = 0;
};

} // namespace voltane::po33
