#!/usr/bin/env bash
# Side by side in one run: minimodem decoding a 1200-baud Bell 202 signal, and our PO-32
# demodulator decoding our full-state transfer, both of the same duration at 44.1 kHz.
# Prints the wall-clock time of each decoding process and their ratio.
#
#   bench/po32_vs_minimodem.sh [BUILD_DIR]      (default: build/default)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build/default}"
HELPER="$BUILD/bench/po32_modem_file"
RATE=44100

command -v minimodem >/dev/null || { echo "minimodem is not installed" >&2; exit 1; }
[ -x "$HELPER" ] || { echo "build $HELPER first (cmake --build --preset default)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Our signal, and its duration.
read -r _ frame_bytes _ samples < <("$HELPER" render "$work/po32.f32" "$RATE")
seconds=$(awk -v n="$samples" -v r="$RATE" 'BEGIN { printf "%.3f", n / r }')

# The same duration of 8-N-1 text at 1200 baud: ten bits a character.
chars=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1200 / 10 }')
head -c "$chars" <(yes 'Pocket operators talk in sound; this line is only here to be sent.') \
  >"$work/text.txt"
minimodem --tx 1200 -R "$RATE" -f "$work/minimodem.wav" <"$work/text.txt"

start=$(now_ns)
minimodem --rx 1200 -R "$RATE" -q -f "$work/minimodem.wav" >"$work/received.txt"
minimodem_ns=$(( $(now_ns) - start ))

start=$(now_ns)
po32_line=$("$HELPER" decode "$work/po32.f32" "$RATE")
po32_ns=$(( $(now_ns) - start ))

received=$(wc -c <"$work/received.txt")
echo "signal: ${seconds} s at ${RATE} Hz (PO-32 frame ${frame_bytes} bytes, ${samples} samples;" \
  "minimodem ${chars} characters, ${received} received)"
echo "po32 decoder: ${po32_line}"
awk -v m="$minimodem_ns" -v p="$po32_ns" -v s="$seconds" 'BEGIN {
  printf "minimodem --rx: %8.3f s  (%7.0fx real time)\n", m / 1e9, s / (m / 1e9)
  printf "po32 decode:    %8.3f s  (%7.0fx real time)\n", p / 1e9, s / (p / 1e9)
  printf "ratio minimodem / po32: %.1f\n", m / p
}'
