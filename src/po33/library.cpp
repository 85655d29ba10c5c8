/*
 * Wraps the library's backup constructors so that callers get either an owning handle or a
 * Po33Error, and checks the library version recorded in the application state.
 */
#include "po33/library.h"

#include "po/po_core.h"

namespace voltane::po33 {

namespace {
Result<BackupPtr, Po33Error> built(std::int32_t status, po33_backup *backup) {
    // The code is fixed here and not looked up by status as in from_status; only the detail varies
    // with the cause.
    if (status != PO_OK) return fail(make_error("body-invalid", po_status_string(status)));
    return BackupPtr(backup);
}
} // namespace

Status<Po33Error> require_abi(commands::AppState &state) {
    const LinkedLibrary *linked = state.find<LinkedLibrary>();
    // A state with no recorded answer is refused just like a mismatch.
    if (linked == nullptr || !linked->abi_matches) return fail(make_error("internal", "libpo ABI mismatch"));
    return Unit{};
}

Result<BackupPtr, Po33Error> backup_from_raw(std::span<const std::uint8_t> raw) {
    po33_backup *backup = nullptr;
    const std::int32_t status = po33_backup_from_raw(raw.data(), raw.size(), nullptr, &backup, nullptr);
    return built(status, backup);
}

Result<BackupPtr, Po33Error> backup_from_coded(std::span<const std::uint8_t> coded) {
    po33_backup *backup = nullptr;
    const std::int32_t status = po33_backup_from_coded(coded.data(), coded.size(), nullptr, &backup, nullptr);
    return built(status, backup);
}

std::span<const std::uint8_t> raw_body_of(const po33_backup *backup) {
    std::size_t length = 0;
    const std::uint8_t *raw = po33_backup_raw_body(backup, &length);
    // The span borrows the backup's memory and must not be used after the backup is freed.
    return {raw, length};
}

} // namespace voltane::po33
