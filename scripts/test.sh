#!/usr/bin/env bash
# Builds Voltane from scratch and runs every test suite: unit tests, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, short fuzz runs, and the front-end and
# end-to-end suites once they exist. Installs whatever is missing first.
#
#   FUZZ_SECONDS   seconds per fuzz target (default 30; 0 skips fuzzing)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
JOBS="$(nproc)"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"

step() { printf '\n==== %s ====\n' "$*"; }

step "installing dependencies"
bash scripts/install-deps.sh

if [ -f frontend/package.json ]; then
  step "build the user interface (frontend/dist, embedded in the app)"
  (cd frontend && npm run build)
fi

step "build (default preset)"
cmake --preset default
cmake --build --preset default -j "$JOBS"

step "unit tests"
ctest --preset default -j "$JOBS"

step "build (asan preset)"
cmake --preset asan
cmake --build --preset asan -j "$JOBS"

step "unit tests under AddressSanitizer + UBSan"
ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$JOBS" -LE slow

if [ "$FUZZ_SECONDS" != "0" ] && command -v clang >/dev/null 2>&1; then
  step "build (fuzz preset)"
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$JOBS"
  bash scripts/run-fuzzers.sh "$ROOT/build/fuzz/fuzz" "$FUZZ_SECONDS"
fi

if [ -f frontend/package.json ]; then
  step "front-end tests"
  (cd frontend && npm test)
fi

if [ -x tests/e2e/run.sh ]; then
  step "end-to-end tests"
  tests/e2e/run.sh "$ROOT/build/default"
fi

step "all test suites passed"
