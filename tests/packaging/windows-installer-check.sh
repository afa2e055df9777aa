#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh 64-bit prefix, as a studio
# deploys it by script:
#   windows-installer-check.sh SETUP.exe WINDOWS_BUILD PRESET_FOLDER VERSION
# A silent install puts every file in place and registers the uninstaller;
# the installed modules load and render (the host tool of each architecture
# finding them where its hosts look) exactly as the built ones; a second
# install replaces the first (its uninstaller run first); a silent
# uninstall leaves nothing of ours behind, and keeps a preset of the user's.
set -euo pipefail
setup=$1 windows=$2 presets=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../../scripts/wine-run.sh"
source "$here/../../scripts/wine-loader.sh"
# The installer is 32-bit (as every NSIS installer): nothing of it can run
# where the system runs no 32-bit programs.
if [ -n "$kestrum_no_32bit" ]; then
  echo "skipped: the installer is a 32-bit program and $kestrum_no_32bit"
  exit 77
fi

export KESTRUM_WINEPREFIX=$(mktemp -d)/prefix
trap 'WINEPREFIX=$KESTRUM_WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$(dirname "$KESTRUM_WINEPREFIX")"' EXIT
export WINEPREFIX=$KESTRUM_WINEPREFIX WINEDEBUG=-all
c="$KESTRUM_WINEPREFIX/drive_c"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane Plugins Corvane Kestrum'

fail() { echo "FAIL: $*" >&2; exit 1; }
ours() {  # every file outside Wine's own folders
  (cd "$c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -path './users/*/AppData/Local/Temp' -prune \
      -o \( -type f -o -type d -empty \) -print | sort)
}

"$run" cmd /c exit 0 >/dev/null 2>&1 || true   # makes the prefix
wineserver -w
before=$(ours)
# Nothing to find yet: what the tool finds later is what was installed.
"$run" "$windows/x86_64/tools/kestrum-host.exe" info >/dev/null 2>&1 && fail "a bundle is found before the install"

echo "silent install"
"$run" "$setup" /S
wineserver -w

for folder in "Program Files" "Program Files (x86)"; do
  bundle="$c/$folder/Common Files/VST3/Corvane Kestrum.vst3"
  for arch in x86_64 x86; do
    cmp "$bundle/Contents/$arch-win/Corvane Kestrum.vst3" "$windows/Corvane Kestrum.vst3/Contents/$arch-win/Corvane Kestrum.vst3" \
      || fail "$folder: the $arch module is not the built one"
  done
done
installed_presets="$c/ProgramData/VST3 Presets/Corvane Plugins/Corvane Kestrum"
count=0
for preset in "$presets"/*.vstpreset; do
  cmp "$preset" "$installed_presets/$(basename "$preset")" || fail "preset $(basename "$preset") missing or different"
  count=$((count + 1))
done
[ "$count" -ge 8 ] || fail "only $count presets"
test -f "$c/Program Files/Corvane Plugins/Corvane Kestrum/Uninstall.exe" || fail "no uninstaller"
registered=$(wine reg query "$key" /reg:64 2>/dev/null | tr -d '\r')
echo "$registered" | grep -q "DisplayVersion.*$version" || fail "uninstaller not registered with version $version: $registered"
echo "$registered" | grep -q 'QuietUninstallString.*Uninstall.exe" /S' || fail "no quiet uninstall string: $registered"

echo "the installed modules render as the built ones"
render=(render --signal noise --seed 5 --samples 24000 --rate 48000 --block 256 --set lowbellgain=6 --set gainstageOn=on)
work=$(mktemp -d)
for arch in x86_64 i686; do
  platform=$([ $arch = x86_64 ] && echo x86_64-win || echo x86-win)
  tool="$windows/$arch/tools/kestrum-host.exe"
  # No --plugin: the tool finds the bundle where hosts of its architecture look.
  "$run" "$tool" "${render[@]}" --out "$work/installed-$arch.wav" >/dev/null
  "$run" "$tool" --plugin="$windows/Corvane Kestrum.vst3/Contents/$platform/Corvane Kestrum.vst3" "${render[@]}" --out "$work/built-$arch.wav" >/dev/null
  cmp "$work/installed-$arch.wav" "$work/built-$arch.wav" || fail "$arch: the installed module renders differently"
done
rm -rf "$work"

echo "a second install over the first"
"$run" "$setup" /S
wineserver -w
cmp "$c/Program Files/Common Files/VST3/Corvane Kestrum.vst3/Contents/x86_64-win/Corvane Kestrum.vst3" \
    "$windows/Corvane Kestrum.vst3/Contents/x86_64-win/Corvane Kestrum.vst3" || fail "the second install lost the module"
wine reg query "$key" /reg:64 >/dev/null 2>&1 || fail "the second install is not registered"

echo "silent uninstall"
echo "my own" > "$installed_presets/Mine.vstpreset"
"$run" "$c/Program Files/Corvane Plugins/Corvane Kestrum/Uninstall.exe" /S
wineserver -w
sleep 1; wineserver -w
test -f "$installed_presets/Mine.vstpreset" || fail "the uninstaller removed the user's own preset"
rm "$installed_presets/Mine.vstpreset"; rmdir -p "$installed_presets" 2>/dev/null || true
wine reg query "$key" /reg:64 >/dev/null 2>&1 && fail "the uninstall entry is still registered"
after=$(ours)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") >&2 || true
  fail "the uninstall left files behind"
fi
echo "installer checks passed"
