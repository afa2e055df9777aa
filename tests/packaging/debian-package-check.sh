#!/usr/bin/env bash
# The Debian package as a user installs it on this machine:
#   debian-package-check.sh PACKAGE.deb URI PRESET_COUNT
# lintian reports no error; installed, the host tool renders through the
# plug-in without being told where it is, lilv's scanner and Ardour find
# the LV2 plug-in (Ardour runs it, presets and all), and the VST3 presets
# are where hosts look;
# removed, nothing of it is left. Needs root (or sudo). A machine where the
# package is already installed is left as it is, and the install check is
# skipped, saying so.
set -euo pipefail
deb=$(realpath "$1") uri=$2 presets=$3
here=$(cd "$(dirname "$0")" && pwd)
package=corvane-kestrum
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "lintian"
# Root is where CI runs; lintian's note about it is no finding.
lintian --fail-on error --suppress-tags hardening-no-bindnow "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

if dpkg -s "$package" >/dev/null 2>&1; then
  echo "install check skipped: $package is already installed here"
  exit 0
fi

echo "install"
"${sudo_cmd[@]}" dpkg -i "$deb" >/dev/null
trap '"${sudo_cmd[@]}" dpkg -r "$package" >/dev/null 2>&1 || true' EXIT
files=$(dpkg -L "$package")

# A user with nothing in their own plug-in folders.
home=$(mktemp -d)
work=$(mktemp -d)
export HOME=$home
unset LV2_PATH
kestrum-host render --signal noise --seed 3 --samples 9600 --rate 48000 --set lowbellgain=6 --out "$work/out.wav" \
  || fail "the host tool does not find the installed plug-in"
[ -s "$work/out.wav" ] || fail "no audio rendered"
kestrum-host state show "/usr/share/vst3/presets/Corvane Plugins/Corvane Kestrum/Gentle Air.vstpreset" | grep -q highbellgain \
  || fail "the installed presets do not read"
count=$(find "/usr/share/vst3/presets/Corvane Plugins/Corvane Kestrum" -name '*.vstpreset' | wc -l)
[ "$count" -eq "$presets" ] || fail "$count VST3 presets installed, $presets expected"
lv2ls | grep -qx "$uri" || fail "lv2ls does not find $uri"
lv2info "$uri" | grep -q "Bundle: *file:///usr/lib/lv2/Corvane%20Kestrum.lv2/" || fail "the LV2 plug-in is not the installed one"
bash "$here/ardour-check.sh" LV2 --installed "$uri" >"$work/ardour.log" 2>&1 || { cat "$work/ardour.log"; fail "Ardour does not find and run the installed plug-in"; }
echo "Ardour finds and runs the installed LV2 plug-in"
rm -rf "$home" "$work"

echo "remove"
"${sudo_cmd[@]}" dpkg -r "$package" >/dev/null
trap - EXIT
# Every file, and every folder of ours (shared folders such as /usr/lib/lv2
# stay while other packages use them).
while IFS= read -r path; do
  if [ -d "$path" ]; then
    case "$path" in *Corvane*|*corvane*) ;; *) continue ;; esac
  fi
  [ -e "$path" ] && fail "$path is left after the removal"
done <<< "$files"
echo "package checks passed"
