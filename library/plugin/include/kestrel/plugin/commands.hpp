/*
** The library plug-in "kestrel-library": registers its state and every command, each reached as
** "plugin:kestrel-library|{command}" with named JSON arguments (or a raw body for stage_bytes)
** and answering JSON (raw bytes for read_object) or the error object {"code", "message"}.
*/
#pragma once

#include "kestrel/plugin/library_state.hpp"

#include "commands/app_state.h"
#include "commands/command_table.h"

namespace kestrel::plugin {

/*
** Registers `LibraryState` built from `config` with `state` (a state registered earlier, e.g.
** by a test with its own access hook or clocks, is kept) and adds every library command to
** `table`. Nothing touches the disk here: the library opens on the first command. Returns the
** registered state, where the host then registers its Save a Copy services.
*/
LibraryState &register_library_commands(voltane::commands::CommandTable &table,
                                        voltane::commands::AppState &state, LibraryConfig config);

} // namespace kestrel::plugin
