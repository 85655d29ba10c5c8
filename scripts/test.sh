#!/usr/bin/env bash
# Builds Voltane from scratch and runs every test suite: unit tests, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, short fuzz runs, and the front-end and
# end-to-end suites once they exist. Installs whatever is missing first. Each build makes only
# what its stage runs (see the build presets); the wall time of every stage is printed at the
# end, also when a stage fails.
#
#   FUZZ_SECONDS   seconds per fuzz target (default 30; 0 skips fuzzing)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
JOBS="$(nproc)"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"

stage_names=()
stage_times=()
stage=""
stage_start=0

# Microseconds since the epoch (EPOCHREALTIME writes the locale's decimal separator).
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }
run_start=$(now_us)
seconds_since() { local us=$(($(now_us) - $1)); printf '%d.%d' $((us / 1000000)) $((us / 100000 % 10)); }

end_stage() {
  [ -n "$stage" ] || return 0
  stage_names+=("$stage")
  stage_times+=("$(seconds_since "$stage_start")")
  stage=""
}

step() {
  end_stage
  stage="$*"
  stage_start=$(now_us)
  printf '\n==== %s ====\n' "$stage"
}

# Runs on every exit, so a failed or interrupted run still tells where its time went.
summary() {
  local status=$? failed="$stage" i
  end_stage
  printf '\n==== wall time per stage ====\n'
  for i in "${!stage_names[@]}"; do
    printf '%8ss  %s\n' "${stage_times[$i]}" "${stage_names[$i]}"
  done
  printf '%8ss  total\n' "$(seconds_since "$run_start")"
  if [ "$status" -eq 0 ]; then
    printf '\n==== all test suites passed ====\n'
  else
    printf '\n==== failed (status %s) in: %s ====\n' "$status" "${failed:-set-up}"
  fi
}
trap summary EXIT

step "installing dependencies"
bash scripts/install-deps.sh

if [ -f frontend/package.json ]; then
  step "build the user interface (frontend/dist, embedded in the app)"
  bash scripts/build-frontend.sh
fi

step "build (default preset: test programs, voltane-cli, the app)"
cmake --preset default
cmake --build --preset tests -j "$JOBS"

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

  step "fuzz runs (${FUZZ_SECONDS}s per target, $JOBS at a time)"
  bash scripts/run-fuzzers.sh "$ROOT/build/fuzz/fuzz" "$FUZZ_SECONDS" "$JOBS"
fi

if [ -f frontend/package.json ]; then
  step "front-end tests"
  (cd frontend && npm test)
fi

if [ -x tests/e2e/run.sh ]; then
  step "end-to-end tests"
  tests/e2e/run.sh "$ROOT/build/default"
fi
