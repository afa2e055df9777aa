#!/usr/bin/env bash
# Configures and builds the plug-in, the host tool, the tests and the
# benchmarks (Release) in build/ or in the folder given as $1; with
# KESTRUM_BUILD_TARGETS set, only those targets (and what they need).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
targets=()
for target in ${KESTRUM_BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
