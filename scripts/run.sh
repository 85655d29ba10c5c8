#!/usr/bin/env bash
# Builds Voltane (installing what is missing) and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
bash scripts/install-deps.sh
if [ -f frontend/package.json ]; then
  (cd frontend && npm run build)
fi
cmake --preset default
cmake --build --preset default -j "$(nproc)"
if [ -x build/default/src/shell/voltane ]; then
  exec build/default/src/shell/voltane "$@"
fi
# The desktop window is not built yet: show what the command-line runner offers instead.
if [ -x build/default/src/cli/voltane-cli ]; then
  exec build/default/src/cli/voltane-cli --help
fi
echo "Built libpo and its tests; the desktop app and voltane-cli are not part of this build yet."
