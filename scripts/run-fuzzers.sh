#!/usr/bin/env bash
# Runs every built libFuzzer target for a fixed time. Seeds come from fuzz/corpus/<target>
# when present; a working corpus is kept under the build folder between runs.
#
#   scripts/run-fuzzers.sh FUZZ_BIN_DIR SECONDS_EACH [AT_ONCE]
#
# A fuzzer keeps one core busy, so AT_ONCE targets (default 1) run side by side, each for the
# full time; a target's report is printed when it ends, and any crash fails the whole run.
set -euo pipefail
FUZZ_BIN_DIR="$1"
SECONDS_EACH="$2"
AT_ONCE="${3:-1}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

run_one() {
  local target="$1" name work seeds=() status=0
  name="$(basename "$target")"
  work="$FUZZ_BIN_DIR/corpus/$name"
  mkdir -p "$work"
  [ -d "$ROOT/fuzz/corpus/$name" ] && seeds+=("$ROOT/fuzz/corpus/$name")
  "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$FUZZ_BIN_DIR/" "$work" "${seeds[@]}" >"$work.log" 2>&1 || status=$?
  printf '[fuzz] %s for %ss%s\n%s\n' "$name" "$SECONDS_EACH" \
    "$([ "$status" -ne 0 ] && echo " FAILED (status $status)")" "$(tail -n 12 "$work.log")"
  return "$status"
}
export -f run_one
export FUZZ_BIN_DIR SECONDS_EACH ROOT

shopt -s nullglob
targets=("$FUZZ_BIN_DIR"/*_fuzz)
[ "${#targets[@]}" -gt 0 ] || exit 0
# xargs fails (123) when any target failed, after letting the others finish.
printf '%s\n' "${targets[@]}" | xargs -P "$AT_ONCE" -I{} bash -c 'run_one "$1"' _ {}
