#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need, and
# any named as arguments (for a script that needs more).
# Idempotent: a package already installed is left alone, and apt runs only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  juce-modules-source
  libxsimd-dev libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth libxtst-dev fonts-dejavu-core
  lilv-utils lv2file serdi lintian jalv jackd2 ardour gdb strace
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
