// Commands that exist only for the end-to-end tests, registered only when the environment
// variable VOLTANE_E2E_COMMANDS is "1", so the real window can be checked for every answer form
// and for argument refusal without depending on any device command:
//   e2e_echo {…}                 → the arguments as JSON
//   e2e_bytes (raw body)         → the same bytes, reversed
//   e2e_text_error {message}     → a plain-text error
//   e2e_json_error {code, message} → a structured error
//   e2e_pattern {patternNumber: u8} → {patternNumber}
#pragma once

#include "commands/command_table.h"

namespace voltane::shell {

bool e2e_commands_enabled();
void register_e2e_commands(commands::CommandTable &table);

} // namespace voltane::shell
