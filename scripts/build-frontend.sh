#!/usr/bin/env bash
# Builds the interface into frontend/dist (embedded in the app), unless the build there is newer
# than every file it is made from: the sources and configuration, and the installed packages.
set -euo pipefail
cd "$(dirname "$0")/../frontend"

built=dist/index.html
if [ -f "$built" ]; then
  changed="$(find . \( -path ./node_modules -o -path './dist*' \) -prune -o -type f -newer "$built" -print -quit)"
  if [ -z "$changed" ] && ! [ node_modules/.package-lock.json -nt "$built" ]; then
    printf '[frontend] frontend/dist is up to date\n'
    exit 0
  fi
fi
npm run build
