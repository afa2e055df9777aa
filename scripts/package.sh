#!/usr/bin/env bash
# Builds every release artefact into dist/ (or the folder given as $1):
#   corvane-kestrum_<version>_amd64.deb       the Debian package
#   Corvane-Kestrum-<version>-Setup.exe       the Windows installer
#   Corvane-Kestrum-<version>-linux-x86_64.tar.gz   both Linux bundles and the presets, to copy by hand
#   presets/*.vstpreset                       the factory presets
# The version is the CMake project's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$(realpath -m "${1:-$root/dist}")

bash "$root/scripts/build-windows.sh" "$root/build-windows"
bash "$root/scripts/build.sh" "$root/build" -DKESTRUM_WINDOWS_BUILD="$root/build-windows"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")
packages="$root/build/packages"
# The folder is this script's own: one it made before (its marker file
# inside) is emptied, an empty or new one is used, and any other is refused.
marker="$dist/.corvane-kestrum-dist"
if [ -d "$dist" ] && [ -n "$(ls -A "$dist")" ] && [ ! -f "$marker" ]; then
  echo "package.sh: $dist holds other files; give an empty or new folder" >&2
  exit 2
fi
[ -f "$marker" ] && find "$dist" -mindepth 1 -delete
mkdir -p "$dist/presets"
touch "$marker"
cp "$packages/corvane-kestrum_${version}_"*.deb "$packages/Corvane-Kestrum-$version-Setup.exe" "$dist/"
cp "$root"/resources/presets/*.vstpreset "$dist/presets/"

release="$root/build/Kestrum_artefacts/Release"
tar -czf "$dist/Corvane-Kestrum-$version-linux-x86_64.tar.gz" --owner=0 --group=0 --exclude=factory-presets.txt \
    -C "$release/VST3" "Corvane Kestrum.vst3" -C "$release/LV2" "Corvane Kestrum.lv2" -C "$root/resources" presets
(cd "$dist" && find . -type f ! -name .corvane-kestrum-dist | sort | sed 's|^\./|  |')
echo "release $version in $dist"
source "$root/scripts/wine-loader.sh"
if [ -n "$kestrum_no_32bit" ]; then
  echo "note: the installer is built, but as a 32-bit program it cannot be tried on this machine (the tests try a 64-bit build of it): $kestrum_no_32bit"
fi
