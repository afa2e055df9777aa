#!/usr/bin/env bash
# Redraws the artwork in resources/ (only when it is meant to change): builds
# the generator, draws, and reduces the faceplate to 256 colours.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dpkg -s pngquant >/dev/null 2>&1 || { apt-get update -qq && apt-get install -y -qq pngquant; }

bash "$root/scripts/build.sh" "$root/build" >/dev/null
cmake --build "$root/build" --target kestrum-artwork
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/tools/kestrum-artwork" "$work"

pngquant --force --speed 1 --quality 80-100 --output "$work/faceplate.png" 256 "$work/faceplate-truecolour.png"
cp "$work/flutedKnob.svg" "$work/discKnob.svg" "$work/darkCap.png" "$work/brightCap.png" "$work/faceplate.png" "$root/resources/"
ls -l "$root/resources"
