/*
 * Supplies the full help text and a helper that prints the usage of a single form, returning 2 for
 * the caller to pass on.
 */
#include "cli/usage.h"

#include <iostream>

namespace voltane::cli {

// A const pointer has internal linkage by default; the extern declaration in the header makes this
// one visible elsewhere.
const char *const kUsage = R"(usage:
  voltane-cli call COMMAND [--args JSON | --args-file FILE] [--body FILE] [--header NAME=VALUE]... [--out FILE]
  voltane-cli call-seq FILE
  voltane-cli po32 render (instrument|kit|pattern|snapshot) ARGS.json -o OUT.wav
  voltane-cli po32 decode REC.wav [MORE.wav ...]
  voltane-cli po33 decode REC.wav [--body-out BODY.bin]
  voltane-cli mtdrum FILE.mtdrum
  voltane-cli synth PARAMS.json [--velocity N] -o HIT.wav
options:
  --library-root DIR   the asset library to use (default: the app's own library folder)
)";

int usage_error(const std::string &form) {
    std::cerr << "usage: voltane-cli " << form << '\n';
    return 2;
}

} // namespace voltane::cli
