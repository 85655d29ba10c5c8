// Registers the PO-32 commands (render, decode, synth preview, preset import).
#pragma once

#include "commands/command_table.h"

namespace voltane::po32 {

void register_commands(commands::CommandTable &table);

} // namespace voltane::po32
