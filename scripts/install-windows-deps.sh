#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests under Wine need: the
# MinGW-w64 compilers (POSIX threads), MinGW zlib, Wine for both modules
# (the 32-bit Wine through Debian's i386 architecture, with the 32-bit GL
# its DXGI needs: without it the framework's window code crashes as soon as
# an editor opens), Xvfb for those windows and a reader for the version
# resource. Idempotent: apt runs only when something is missing.
set -euo pipefail

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  libz-mingw-w64-dev
  wine wine64 wine32:i386
  libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 xvfb
  icoutils nsis
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  [ ${#missing[@]} -gt 0 ] && echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  [ ${#missing[@]} -gt 0 ] && DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
exit 0
