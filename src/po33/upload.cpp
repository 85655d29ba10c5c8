/*
 * Gathers a file that arrives as Base64 pieces until a caller takes the whole of it. begin hands
 * out an id, chunk decodes a piece and gives it to append, and take removes the finished bytes.
 * Pieces must come in order, each at the offset where the bytes so far end. Decoding runs without
 * the mutex, so an upload may already be gone when append looks it up.
 */
#include "po33/upload.h"

#include "po33/base64.h"
#include "po33/wav.h"

#include <algorithm>
#include <new>

namespace voltane::po33 {

namespace {
Po33Error upload_error(std::string detail) { return make_error("upload", std::move(detail)); }
} // namespace

Result<std::uint32_t, Po33Error> Uploads::begin(std::uint64_t total) {
    if (total == 0) return fail(upload_error("an empty upload"));
    if (total >= kMaxRecordingFileBytes)
        return fail(make_error("too-long", "the file is larger than any backup can be"));
    std::lock_guard lock(mutex_);
    while (slots_.size() > 1) slots_.erase(slots_.begin());
    // The counter wraps to 1, so 0 is never the id of an upload.
    last_id_ = last_id_ == UINT32_MAX ? 1 : last_id_ + 1;
    slots_[last_id_] = Slot{{}, total};
    return last_id_;
}

Status<Po33Error> Uploads::chunk(std::uint32_t id, std::uint64_t offset, std::string_view text) {
    // Decoding happens outside the lock; only its size is bounded first.
    auto size = base64_decoded_size(text);
    // A full chunk of 4194304 bytes takes 1398102 groups of four characters, 5592408 in all, one
    // below the text limit. Unpadded text of that length gives 4194306 bytes, which the second
    // test refuses.
    if (text.size() >= kMaxChunkTextLength || (size && *size > kMaxChunkBytes)) {
        discard(id);
        return fail(upload_error("a chunk larger than the limit"));
    }
    auto data = base64_decode(text);
    if (!data) {
        discard(id);
        return fail(upload_error("a chunk that isn't base64"));
    }
    return append(id, offset, std::move(*data));
}

Status<Po33Error> Uploads::append(std::uint32_t id, std::uint64_t offset, std::vector<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(id);
    if (found == slots_.end()) return fail(upload_error("no such upload"));
    Slot &slot = found->second;
    auto refuse = [&](Po33Error error) -> Status<Po33Error> {
        // This also destroys what slot refers to, so a refusal must be the last step of append.
        slots_.erase(found);
        return fail(std::move(error));
    };
    if (data.empty()) return refuse(upload_error("an empty chunk"));
    if (offset != slot.bytes.size()) return refuse(upload_error("a chunk out of order"));
    const std::uint64_t end = offset + data.size(); // offset <= total < 2^29: no overflow
    if (end > slot.total) return refuse(upload_error("more bytes than the upload declared"));
    // With 4 MiB chunks the requested capacity goes 4, 8, 16, 32 MiB, cut to the declared total.
    try {
        // Grow geometrically so a long upload is not copied at every chunk, but never reserve
        // more than the upload declared.
        if (slot.bytes.capacity() < end) slot.bytes.reserve(std::min(std::max(end, 2 * offset), slot.total));
        slot.bytes.insert(slot.bytes.end(), data.begin(), data.end());
    } catch (const std::bad_alloc &) {
        return refuse(make_error("no-memory", "not enough memory to stage the recording"));
    }
    return Unit{};
}

void Uploads::discard(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    slots_.erase(id);
}

Result<std::vector<std::uint8_t>, Po33Error> Uploads::take(std::uint32_t id) {
    Slot slot;
    {
        std::lock_guard lock(mutex_);
        auto found = slots_.find(id);
        if (found == slots_.end()) return fail(upload_error("no such upload"));
        slot = std::move(found->second);
        slots_.erase(found);
    }
    // append never lets the size pass the total, so equality means complete. Partial bytes are
    // freed after the lock is released.
    if (slot.bytes.size() < slot.total) return fail(upload_error("an incomplete upload"));
    return std::move(slot.bytes);
}

} // namespace voltane::po33
