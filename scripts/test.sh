#!/usr/bin/env bash
# Sets up a fresh machine as the main job does, builds the Linux module and
# cross-builds the Windows ones, runs every test under ThreadSanitizer, then
# every test of the Release build (the Windows modules checked from here
# among them) and the Windows modules' own tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build-windows.sh" "$root/build-windows"
bash "$root/scripts/build.sh" "$root/build" -DKESTRUM_WINDOWS_BUILD="$root/build-windows"

tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRUM_SANITIZER=thread -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$tsan" -j"$jobs" --target kestrum_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir "$tsan" --output-on-failure -j"$jobs"

ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
# One X server for all the Wine runs of a module's tests, so that the
# prefix's background processes keep theirs until the end.
for arch in x86_64 i686; do
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
      ctest --test-dir "$root/build-windows/$arch" --output-on-failure -j"$jobs"
done
