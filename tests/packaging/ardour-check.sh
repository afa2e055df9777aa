#!/usr/bin/env bash
# The plug-in in Ardour 7, headless (ardour-check.lua says what it checks):
#   ardour-check.sh LV2|VST3 BUNDLE URI
#   ardour-check.sh LV2 --installed URI
# Ardour runs with a home folder of its own, so it sees only this bundle
# (and its own plug-ins), and under a time limit: a hang fails the check.
# With --installed it is told nothing and finds the system's LV2 plug-ins
# where it always looks (the Debian package's).
set -u
type=$1 bundle=$2 uri=$3
[ "$bundle" = --installed ] || bundle=$(realpath "$bundle")
here=$(cd "$(dirname "$0")" && pwd)
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
export HOME=$run/home
mkdir -p "$HOME"
unset DISPLAY   # headless, as a render server or a scripted session runs
if [ "$bundle" = --installed ]; then
  unset LV2_PATH
elif [ "$type" = LV2 ]; then
  export LV2_PATH=$(dirname "$bundle")
else
  export LV2_PATH=$run/no-lv2
  mkdir -p "$HOME/.vst3"
  # Ardour's Lua session reads only the plug-in cache, which its scanner
  # writes; the cache counts only when it is newer than the module, so the
  # copy keeps the build's time.
  cp -rp "$bundle" "$HOME/.vst3/"
  # The factory presets where Ardour, as other Linux hosts, reads a user's.
  presets="$HOME/.vst3/presets/Corvane Plugins/Corvane Kestrum"
  mkdir -p "$presets"
  cp "$here/../../resources/presets/"*.vstpreset "$presets/"
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/$(basename "$bundle")" >"$run/scan.log" 2>&1 \
    && grep -q 'Found Plugin: Corvane Kestrum' "$run/scan.log" || { echo "FAIL: Ardour's scanner does not find the plug-in"; cat "$run/scan.log"; exit 1; }
fi
export KESTRUM_TYPE=$type KESTRUM_SESSION_DIR=$run/session KESTRUM_URI=$uri KESTRUM_LEVEL_SCRIPT=$here/wav-level.py

# Ardour 7.3 itself now and then aborts ("double free or corruption"), also
# in sessions with no plug-in at all. A run that died of a signal with every
# check passed so far leaves a core: when the crashing thread has no frame
# in our module the crash is Ardour's own, and the run is made again, up to
# three runs in all (two such crashes in a row were seen on 2 cores); a
# crash with our module on the stack, or one that left no core to tell by,
# fails at once.
run_ardour() {
  rm -rf "$run/session" "$run"/core*
  (cd "$run" && ulimit -c unlimited && exec timeout -k 5 240 stdbuf -oL ardour7-lua "$here/ardour-check.lua") >"$run/ardour.log" 2>&1
}
# Prints whose code crashed: "ardour", "ours" or "unknown" (no core).
crashed_in() {
  local core
  core=$(ls "$run"/core* 2>/dev/null | head -n1)
  [ -n "$core" ] || { echo unknown; return; }
  gdb -batch -nx -ex bt /usr/lib/ardour7/luasession "$core" >"$run/backtrace.txt" 2>&1
  grep '^#' "$run/backtrace.txt" | awk '!seen[$0]++' | head -n 30
  if grep '^#' "$run/backtrace.txt" | grep -q 'Corvane Kestrum'; then echo ours; else echo ardour; fi
}
attempts=3
for attempt in $(seq $attempts); do
  run_ardour
  rc=$?
  cat "$run/ardour.log"
  # 124 and 137: the time limit; below 128, or a check that failed before
  # the crash: the check's own verdict.
  [ $rc -gt 128 ] && [ $rc -ne 137 ] && ! grep -q '^FAIL:' "$run/ardour.log" || break
  echo "Ardour died of signal $((rc - 128)); the crashing thread:"
  verdict=$(crashed_in)
  echo "$verdict" | sed '$d'
  case $(echo "$verdict" | tail -n1) in
    ardour) [ $attempt -lt $attempts ] && echo "the crash is in Ardour's own code, not in the plug-in: running the check again" ;;
    ours) echo "FAIL: the plug-in is on the crashing thread's stack"; exit 1 ;;
    *) echo "FAIL: no core was written, so the crash cannot be told from one of ours"; exit 1 ;;
  esac
done
# Any other complaint from Ardour or lilv fails the check too.
if [ $rc -eq 0 ] && grep -E '^(error|warning)|\[(ERROR|WARNING)\]|lilv_.*error' "$run/ardour.log" |
     grep -vE 'No synth for midi-audition found|Falling back to Reasonable Synth|Ignored format .*MP3.*encoder is not available'; then
  echo "FAIL: Ardour complains (above)"; rc=1
fi
[ $rc -eq 0 ] && echo "Ardour $type checks passed"
exit $rc
