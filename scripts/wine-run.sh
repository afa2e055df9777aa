#!/usr/bin/env bash
# Runs a Windows program of ours under Wine, quietly, in a private prefix
# (KESTRUM_WINEPREFIX, by default build-windows/wine), created on first use.
# The cross-build's tests run through it. Without a DISPLAY it gets a private
# Xvfb of its own: the framework's Windows code needs a display to open an
# editor, even one that is never shown.
# A 32-bit program on a system that runs no 32-bit code is not started: the
# run prints why and exits 77, which the tests report as skipped.
#   wine-run.sh --check PROGRAM   only says whether PROGRAM can run (0 or 77)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-loader.sh"
check_only=
[ "${1:-}" = --check ] && { check_only=1; shift; }
if [ -n "$kestrum_no_32bit" ] && kestrum_is_32bit "$1"; then
  echo "[  SKIPPED ] $(basename "$1") is a 32-bit program and $kestrum_no_32bit"
  exit 77
fi
[ -n "$check_only" ] && exit 0
export WINEPREFIX=${KESTRUM_WINEPREFIX:-$root/build-windows/wine}
export WINEDEBUG=-all
# No .NET or Gecko installers in a fresh prefix, and no debugger waiting
# for a user after a crash: the program ends and its test fails.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one of them makes the prefix, the rest wait.
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || { "$kestrum_wine" wineboot -i >/dev/null 2>&1; wineserver -w; }
  ) 9>"$WINEPREFIX.lock"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$kestrum_wine" "$@"
fi

# Xvfb picks a free display itself and writes its number once it accepts
# clients, so parallel runs never race for one.
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 100); do
  [ -s "$number" ] && break
  kill -0 $server 2>/dev/null || { echo "wine-run: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=:$(head -n1 "$number") "$kestrum_wine" "$@"
