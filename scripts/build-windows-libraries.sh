#!/usr/bin/env bash
# Cross-builds the image libraries the framework package leaves out (its
# bundled PNG and JPEG code was removed), for one Windows architecture:
#   build-windows-libraries.sh ARCH PREFIX     (ARCH: x86_64 or i686)
# The sources are Debian's own archives of libpng and libjpeg-turbo, fetched
# once through a private apt configuration with source entries derived from
# this machine's; the static libraries are installed into PREFIX and kept
# there, so later builds reuse them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=$1
prefix=$2
cache=$(dirname "$prefix")/sources
toolchain="$root/cmake/toolchains/mingw-w64-$arch.cmake"

# Rebuilt only when this script or the toolchain changes.
stamp="$prefix/.built"
recipe() { cat "$0" "$toolchain" "$root/cmake/toolchains/mingw-w64.cmake" | sha256sum; }
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(recipe)" ]; then
  exit 0
fi

fetch_sources() {
  [ -f "$cache/.fetched" ] && return 0
  local apt="$cache/apt"
  rm -rf "$cache"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  # Only source entries, for the suites this machine already uses.
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > "$apt/sources.list"
  else
    : > "$apt/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*$/Types: deb-src/' "$f" > "$apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" > "$apt/sources.list.d/$(basename "$f")"
  done
  cat > "$apt/apt.conf" <<CONF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
CONF
  export APT_CONFIG="$apt/apt.conf"
  apt-get update -qq
  # --tar-only: the upstream archives only (the full source package also
  # wants a security-suite file the mirror does not carry).
  (cd "$cache" && apt-get source -qq --download-only --tar-only libpng1.6 libjpeg-turbo 2>&1 | grep -v "unsandboxed" || true)
  ls "$cache"/libpng1.6_*.orig.tar.* "$cache"/libjpeg-turbo_*.orig.tar.* >/dev/null
  touch "$cache/.fetched"
}

# build_one NAME "HEADERS" CMAKE-OPTIONS...: HEADERS are copied from the
# sources beside the installed ones.
build_one() {
  local name=$1 headers=$2; shift 2
  local source
  source=$(mktemp -d)
  tar -xf "$cache"/${name}_*.orig.tar.* -C "$source" --strip-components=1
  cmake -S "$source" -B "$source/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_POSITION_INDEPENDENT_CODE=ON -Wno-dev "$@" >/dev/null
  cmake --build "$source/build" -j"$(nproc)" >/dev/null
  cmake --install "$source/build" >/dev/null
  for h in $headers; do cp "$source/$h" "$prefix/include/"; done
  rm -rf "$source"
}

fetch_sources
rm -rf "$prefix"
echo "building libpng and libjpeg-turbo for Windows $arch"
build_one libpng1.6 "" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
# The framework's JPEG reader reads the library's internal declarations too.
build_one libjpeg-turbo jpegint.h -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# It includes the library inside a namespace of its own, after the Windows
# headers: "boolean" must then be declared there too (the same unsigned
# char), not skipped because the Windows headers already declared it.
sed -i 's|^#ifndef __RPCNDR_H__.*$|#if 1|' "$prefix/include/jconfig.h"
recipe > "$stamp"
