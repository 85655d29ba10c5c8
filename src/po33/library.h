// The signal library as the PO-33 commands hold it: owning handles for its records, the answer
// of the ABI check, and the backup constructors with their failures already turned into Po33Error.
#pragma once

#include "commands/app_state.h"
#include "commands/result.h"
#include "po33/error.h"

#include "po/po33_backup.h"
#include "po/po33_rx.h"

#include <cstdint>
#include <memory>
#include <span>

namespace voltane::po33 {

struct BackupFree {
    void operator()(po33_backup *backup) const { po33_backup_free(backup); }
};
using BackupPtr = std::unique_ptr<po33_backup, BackupFree>;

struct TakeFree {
    void operator()(po33_take *take) const { po33_take_free(take); }
};
using TakePtr = std::unique_ptr<po33_take, TakeFree>;

// Whether the linked library is the interface version the program was built for. The program
// asks the library once, where it is composed, and registers the answer with the commands.
struct LinkedLibrary {
    bool abi_matches = false;
};

// Refuses ("internal" / "libpo ABI mismatch") unless the commands were registered with a library
// of the right version.
Status<Po33Error> require_abi(commands::AppState &state);

// The backup of a raw body; a body the library refuses gives "body-invalid" with its message.
Result<BackupPtr, Po33Error> backup_from_raw(std::span<const std::uint8_t> raw);

// The backup of a coded body (as demodulated or merged), failures as backup_from_raw.
Result<BackupPtr, Po33Error> backup_from_coded(std::span<const std::uint8_t> coded);

// The backup's raw body as a span.
std::span<const std::uint8_t> raw_body_of(const po33_backup *backup);

} // namespace voltane::po33
