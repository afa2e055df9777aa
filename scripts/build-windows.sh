#!/usr/bin/env bash
# Cross-builds the Windows x86-64 and x86 modules with MinGW-w64 and puts
# both into one VST3 bundle, as the SDK lays it out:
#   build-windows/Corvane Kestrum.vst3/Contents/x86_64-win/Corvane Kestrum.vst3
#   build-windows/Corvane Kestrum.vst3/Contents/x86-win/Corvane Kestrum.vst3
# Each architecture is built in build-windows/<arch> with the host tool and
# the tests that run under Wine (no benchmarks). The image libraries are
# cross-built once into build-windows/libraries and reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-windows}")

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-windows-deps.sh"

bundle="$out/Corvane Kestrum.vst3"
rm -rf "$bundle"
for arch in x86_64 i686; do
  prefix="$out/libraries/$arch"
  bash "$root/scripts/build-windows-libraries.sh" "$arch" "$prefix"
  cmake -S "$root" -B "$out/$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-$arch.cmake" \
      -DKESTRUM_WINDOWS_PREFIX="$prefix" -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$out/$arch" -j"$(nproc)"
  mkdir -p "$bundle"
  cp -R "$out/$arch/Kestrum_artefacts/Release/VST3/Corvane Kestrum.vst3/." "$bundle/"
done
for arch in x86_64 x86; do
  test -f "$bundle/Contents/$arch-win/Corvane Kestrum.vst3"
done
echo "built $bundle"
source "$root/scripts/wine-loader.sh"
if [ -n "$kestrum_no_32bit" ]; then
  echo "note: the x86 module and its tests are built, but cannot run here: $kestrum_no_32bit"
fi
