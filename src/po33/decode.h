// The two commands that turn a stereo WAV recording into a backup: po33_decode_wav decodes one
// recording; po33_decode_take keeps a recording that did not decode by itself as a take and
// merges it with the takes named in "po33-takes".
#pragma once

#include "commands/app_state.h"
#include "commands/command_table.h"

namespace voltane::po33 {

// Adds po33_decode_wav, po33_decode_take and po33_discard_takes to the table and registers the
// take store and the progress events (connected later by whoever can post events) in `state`.
void register_decode_commands(commands::CommandTable &table, commands::AppState &state);

} // namespace voltane::po33
