#!/usr/bin/env bash
# Builds the app (installing what is missing) and starts it. Only what the window needs is built:
# the interface and `voltane` itself; the tests, benchmarks and voltane-cli are the business of
# scripts/test.sh and `cmake --build --preset default`. A second start installs and rebuilds
# nothing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
bash scripts/install-deps.sh
if [ -f frontend/package.json ]; then
  bash scripts/build-frontend.sh
fi
# Once configured, the build re-runs CMake by itself whenever a CMakeLists.txt changes.
if [ ! -f build/default/build.ninja ]; then
  cmake --preset default
fi
if ninja -C build/default -t query voltane >/dev/null 2>&1; then
  cmake --build --preset app -j "$(nproc)"
  exec build/default/src/shell/voltane "$@"
fi
# Without GTK and WebKitGTK there is no window: show what the command-line runner offers instead.
cmake --build --preset default --target voltane-cli -j "$(nproc)"
exec build/default/src/cli/voltane-cli --help
