// The friendly subcommands: thin wrappers that read and write files and call the same commands
// as `call` does.
#pragma once

#include "commands/dispatcher.h"

#include <string>
#include <vector>

namespace voltane::cli {

// Each returns the process exit code: 0 success, 1 failure, 2 usage error.
int po32_render(commands::Dispatcher &dispatcher, const std::vector<std::string> &args);
int po32_decode(commands::Dispatcher &dispatcher, const std::vector<std::string> &args);
int po33_decode(commands::Dispatcher &dispatcher, const std::vector<std::string> &args);
int mtdrum(commands::Dispatcher &dispatcher, const std::vector<std::string> &args);
int synth(commands::Dispatcher &dispatcher, const std::vector<std::string> &args);

} // namespace voltane::cli
