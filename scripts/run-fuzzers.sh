#!/usr/bin/env bash
# Runs every built libFuzzer target for a fixed time. Seeds come from fuzz/corpus/<target>
# when present; a working corpus is kept under the build folder between runs.
set -euo pipefail
FUZZ_BIN_DIR="$1"
SECONDS_EACH="$2"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

shopt -s nullglob
for target in "$FUZZ_BIN_DIR"/*_fuzz; do
  name="$(basename "$target")"
  work="$FUZZ_BIN_DIR/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "$ROOT/fuzz/corpus/$name" ] && seeds+=("$ROOT/fuzz/corpus/$name")
  printf '[fuzz] %s for %ss\n' "$name" "$SECONDS_EACH"
  "$target" -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
    -artifact_prefix="$FUZZ_BIN_DIR/" "$work" "${seeds[@]}" 2>&1 | tail -n 12
  # pipefail propagates a crash from the fuzzer through tail.
done
