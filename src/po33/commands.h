// The PO-33 commands: decoding backup recordings (alone or merged with kept takes), inspecting
// backup bodies, exporting sounds, fetching object bytes, and staging large inputs in pieces.
// Every failure answers one Po33Error; nothing is written to disk.
#pragma once

#include "commands/app_state.h"
#include "commands/command_table.h"
#include "po33/library.h"

namespace voltane::po33 {

// Adds the PO-33 commands to the table and registers their shared state (the upload table, the
// take store and what is known of the linked library) in `state`. All of them run on the worker
// pool.
void register_commands(commands::CommandTable &table, commands::AppState &state, LinkedLibrary library);

} // namespace voltane::po33
