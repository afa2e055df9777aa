#!/usr/bin/env bash
# Redraws the artwork in resources/ (only when it is meant to change): builds
# the generator and draws.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/build.sh" "$root/build" >/dev/null
cmake --build "$root/build" --target kestrum-artwork
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/tools/kestrum-artwork" "$work"

cp "$work/flutedKnob.svg" "$work/discKnob.svg" "$work/darkCap.png" "$work/brightCap.png" "$work/faceplate.jpg" "$root/resources/"
ls -l "$root/resources"
