# Sourced by the scripts that run Windows programs: which Wine loader runs
# them here. Debian's `wine` starts the 32-bit loader whenever wine32 is
# installed, and some kernels run no 32-bit programs at all; there, 64-bit
# programs go to the 64-bit loader directly and 32-bit ones cannot run.
# Decided by starting the 32-bit loader, not by reading CPU or kernel names.
# Sets:
#   kestrum_wine        the loader to start programs with
#   kestrum_no_32bit    empty where 32-bit programs run, else why they cannot
# KESTRUM_WINE32 names the 32-bit loader to try (a path that does not exist
# shows the 64-bit-only set-up on a machine that runs 32-bit code).
kestrum_wine32=${KESTRUM_WINE32:-/usr/lib/wine/wine}
if kestrum_why=$("$kestrum_wine32" --version 2>&1); then
  kestrum_wine=wine
  kestrum_no_32bit=
else
  kestrum_wine=/usr/lib/wine/wine64
  export WINELOADER=$kestrum_wine
  kestrum_no_32bit="this system runs no 32-bit programs ($(echo "$kestrum_why" | head -n1))"
fi
unset kestrum_why

# kestrum_is_32bit FILE: true for a 32-bit Windows program or module (its
# PE header names the i386 machine).
kestrum_is_32bit() {
  [ -f "$1" ] || return 1
  local pe machine
  pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$pe" ] || return 1
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
  [ "$machine" = 014c ]
}
