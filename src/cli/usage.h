// Usage text and usage errors (exit code 2) of voltane-cli.
#pragma once

#include <string>

namespace voltane::cli {

extern const char *const kUsage;

// Prints "usage: voltane-cli {form}" to stderr and returns 2.
int usage_error(const std::string &form);

} // namespace voltane::cli
