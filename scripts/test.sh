#!/usr/bin/env bash
# Sets up a fresh machine as the main job does, builds the Linux module and
# cross-builds the Windows ones, then checks:
#   - every test under ThreadSanitizer (build-tsan/), then the stress run;
#   - every test under AddressSanitizer and UndefinedBehaviorSanitizer with
#     clang (build-asan/), the stress run, and the three fuzz targets for
#     a bounded time over a copy of the committed corpus;
#   - every test of the Release build (the Windows modules checked from here
#     among them), and the Windows modules' own tests under Wine;
#   - the Release bundle through pluginval at strictness 10, editor included;
#   - the Debian package installed on this machine and removed again, and
#     every release artefact built into dist/ by scripts/package.sh.
# Any sanitizer report, fuzzer finding or failed check fails the run. Where
# the system runs no 32-bit programs, the x86 module's tests under Wine are
# reported as skipped, with the reason, and the installer is checked as a
# 64-bit build of the same script.
# The run ends with the time each stage took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${KESTRUM_FUZZ_SECONDS:-60}
stress_seconds=${KESTRUM_STRESS_SECONDS:-20}
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp")

stage_names=() stage_seconds=() stage_current= stage_start=0
stage_done() {
  [ -n "$stage_current" ] || return 0
  stage_names+=("$stage_current") stage_seconds+=($((SECONDS - stage_start)))
  stage_current=
}
stage() { stage_done; echo "== $1"; stage_current=$1 stage_start=$SECONDS; }
print_stages() {
  local status=$?
  stage_done
  echo "== Time per stage ($jobs cores)"
  local i total=0
  for i in "${!stage_names[@]}"; do
    printf '%6d:%02d  %s\n' $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60)) "${stage_names[i]}"
    total=$((total + stage_seconds[i]))
  done
  printf '%6d:%02d  in all\n' $((total / 60)) $((total % 60))
  return $status
}
trap print_stages EXIT

stage "Set-up: packages"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/install-windows-deps.sh"
source "$root/scripts/wine-loader.sh"
[ -z "$kestrum_no_32bit" ] || echo "32-bit checks skipped: $kestrum_no_32bit"

stage "Windows cross-build (x86-64 and x86)"
bash "$root/scripts/build-windows.sh" "$root/build-windows"
stage "Release build"
bash "$root/scripts/build.sh" "$root/build" -DKESTRUM_WINDOWS_BUILD="$root/build-windows"

# The sanitizer builds carry line tables only, which is all their reports
# read (the framework's modules are optimised less there too, see the
# project file).
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
                 -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DKESTRUM_BUILD_BENCHMARKS=OFF)

stage "ThreadSanitizer build"
tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja "${sanitizer_flags[@]}" -DKESTRUM_SANITIZER=thread >/dev/null
cmake --build "$tsan" -j"$jobs"
stage "ThreadSanitizer tests and stress run"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$root/tests/tsan.supp"
ctest --test-dir "$tsan" --output-on-failure -j"$jobs"
"${xvfb[@]}" "$tsan/tests/kestrum_stress" "$stress_seconds" 3
unset TSAN_OPTIONS

stage "AddressSanitizer and UndefinedBehaviorSanitizer build"
asan="$root/build-asan"
cmake -S "$root" -B "$asan" -G Ninja "${sanitizer_flags[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKESTRUM_SANITIZER=address,undefined -DKESTRUM_FUZZERS=ON >/dev/null
cmake --build "$asan" -j"$jobs"
stage "AddressSanitizer tests and stress run"
# Leaks are not reported: the framework's singletons and the system's font
# and X libraries keep memory until exit by design.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$asan" --output-on-failure -j"$jobs"
"${xvfb[@]}" "$asan/tests/kestrum_stress" "$stress_seconds" 3
# The three run at once, each for as much processor time as it would get
# alone in fuzz_seconds (on fewer than three cores they share them and run
# longer).
fuzz_wall=$(( fuzz_seconds * 3 / (jobs < 3 ? jobs : 3) ))
stage "Fuzzers (${fuzz_seconds} s of a core each, ${fuzz_wall} s)"
# The fuzzers need no X server; a display name that never resolves keeps
# them off any display this run was given.
targets=(record state trees) fuzz_work=() fuzz_pids=()
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  fuzz_work+=("$work")
  cp "$root/tests/fuzz/corpus/$target/"* "$work/"
  (cd "$work" && exec env DISPLAY=:kestrum-fuzzers-have-no-display "$asan/tests/fuzz/kestrum_fuzz_$target" -max_total_time="$fuzz_wall" \
      -timeout=20 -max_len=1048576 -print_final_stats=1 -artifact_prefix="$work/" . >"$work/fuzz.log" 2>&1) &
  fuzz_pids+=($!)
done
for i in "${!targets[@]}"; do
  target=${targets[i]} work=${fuzz_work[i]} status=0
  wait "${fuzz_pids[i]}" || status=$?
  echo "kestrum_fuzz_$target:"
  grep -E "^(#|stat::|Done|==|SUMMARY|INFO: )" "$work/fuzz.log" | tail -8 || true
  if [ $status -ne 0 ] || ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "kestrum_fuzz_$target failed (exit $status): $(ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null)"
    exit 1
  fi
  rm -rf "$work"
done
unset ASAN_OPTIONS UBSAN_OPTIONS

stage "Release tests"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"
# One X server for all the Wine runs of a module's tests, so that the
# prefix's background processes keep theirs until the end. Wine now and then
# fails to start a program at all under load ("ShellExecuteEx failed:
# Internal error", before the test's first line): a test that fails is run
# once more, and one that fails twice fails the run.
for arch in x86_64 i686; do
  stage "Windows $arch tests under Wine"
  if [ $arch = i686 ] && [ -n "$kestrum_no_32bit" ]; then
    echo "skipped: the x86 module's tests are 32-bit programs and $kestrum_no_32bit (its build, exports, version resource and imports were checked above)"
    continue
  fi
  "${xvfb[@]}" ctest --test-dir "$root/build-windows/$arch" --output-on-failure -j"$jobs" --repeat until-pass:2
done

stage "pluginval"
# The validator's sources come from our own folder layout (../shared beside
# the clone); a clone elsewhere has everything else and says why it skips.
pluginval_build="$root/../shared/pluginval/build.sh"
if [ -f "$pluginval_build" ]; then
  pluginval=$(bash "$pluginval_build" "$root/build-pluginval" | tail -1)
  "${xvfb[@]}" "$pluginval" --strictness-level 10 --validate "$root/build/Kestrum_artefacts/Release/VST3/Corvane Kestrum.vst3"
else
  echo "pluginval skipped: its sources are not here ($(cd "$root/.." && pwd)/shared/pluginval/build.sh is missing); every other stage ran"
fi

stage "Packages"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")
bash "$root/tests/packaging/debian-package-check.sh" "$root/build/packages/corvane-kestrum_${version}_$(dpkg --print-architecture).deb" \
    "$(sed -n 's/^KESTRUM_LV2_URI:INTERNAL=//p' "$root/build/CMakeCache.txt")" "$(ls "$root"/resources/presets/*.vstpreset | wc -l)"
bash "$root/scripts/package.sh"
