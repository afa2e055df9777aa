#!/usr/bin/env bash
# Sets up a fresh machine as the main job does, builds, runs every test
# under ThreadSanitizer, then every test of the Release build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRUM_SANITIZER=thread -DKESTRUM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$tsan" -j"$jobs" --target kestrum_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir "$tsan" --output-on-failure -j"$jobs"

ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
