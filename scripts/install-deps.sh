#!/usr/bin/env bash
# Installs everything Voltane needs to build, run and test on Debian 12.
# Safe to run again: one `apt-get update` at most, and only missing packages are installed.
set -euo pipefail

APT_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  # desktop shell
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev libdbus-1-dev
  libayatana-appindicator3-dev
  # native audio in and out (the web view's own capture and playback drop samples under load)
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
  # the rate a PulseAudio source runs at, so a take is never resampled by the server
  libpulse-dev
  # back end
  nlohmann-json3-dev libssl-dev uuid-dev libutf8proc-dev
  # tests, fuzzers and tools
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth webkit2gtk-driver sox dbus-daemon
  clang libclang-rt-14-dev
  # real audio in the end-to-end tests: a sound server per test, recorded and fed by pacat/paplay
  pulseaudio pulseaudio-utils
  # benchmark peers only (never linked into the app)
  libfftw3-dev minimodem
)
# The front end needs Node.js with npm; keep a newer one that is already present.
if ! command -v npm >/dev/null 2>&1; then
  APT_PACKAGES+=(nodejs npm)
fi

say() { printf '[install-deps] %s\n' "$*"; }

# One query for all packages, so that a run with nothing to install takes a fraction of a second.
declare -A installed=()
while read -r pkg status; do
  if [ "$status" = installed ]; then installed["$pkg"]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${APT_PACKAGES[@]}" 2>/dev/null || true)
missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done

if [ "${#missing[@]}" -eq 0 ]; then
  say "all ${#APT_PACKAGES[@]} Debian packages are already installed"
else
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
    say "not running as root: using sudo for apt-get"
  fi
  say "installing ${#missing[@]} missing package(s): ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The front-end toolchain (Vite) needs Node.js 20.19 or newer.
node_ok() {
  local version major minor
  version="$(node --version 2>/dev/null)" || return 1
  IFS=. read -r major minor _ <<<"${version#v}"
  [ "$major" -gt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -ge 19 ]; }
}
if ! node_ok; then
  say "Node.js $(node --version 2>/dev/null || echo missing) is too old for the front end: install Node.js 20.19 or newer (e.g. from NodeSource) and run this again"
  exit 1
fi

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
if [ -f "$ROOT/frontend/package-lock.json" ]; then
  if [ -d "$ROOT/frontend/node_modules" ] && [ "$ROOT/frontend/node_modules/.package-lock.json" -nt "$ROOT/frontend/package-lock.json" ]; then
    say "front-end packages are up to date"
  else
    say "installing front-end packages from frontend/package-lock.json"
    (cd "$ROOT/frontend" && npm ci --no-audit --no-fund)
  fi
fi
say "done"
