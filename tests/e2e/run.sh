#!/usr/bin/env bash
# Runs the end-to-end tests against the built app in BUILD_DIR, under a virtual X display.
#   tests/e2e/run.sh build/default
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD_DIR="$(cd "${1:?usage: tests/e2e/run.sh BUILD_DIR}" && pwd)"
export VOLTANE_BIN="$BUILD_DIR/src/shell/voltane"
if [ ! -x "$VOLTANE_BIN" ]; then
  echo "[e2e] $VOLTANE_BIN is not built (GTK/WebKitGTK missing or VOLTANE_APP=OFF)" >&2
  exit 1
fi
for tool in xvfb-run WebKitWebDriver dbus-daemon node; do
  command -v "$tool" >/dev/null || { echo "[e2e] $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
export VOLTANE_E2E_ARTIFACTS="$BUILD_DIR/e2e-artifacts"
mkdir -p "$VOLTANE_E2E_ARTIFACTS"
# One app at a time: each test file starts its own, and the machine may be small. A file that
# fails is run once more and reported as flaky, so a slow start on a loaded machine does not
# hide behind a red run, and a real fault still fails twice.
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  status=0
  for file in "$@"; do
    if ! node --test "$file"; then
      echo "[e2e] $(basename "$file") failed; running it once more" >&2
      node --test "$file" || status=1
    fi
  done
  exit $status' e2e "$HERE"/*.test.mjs
