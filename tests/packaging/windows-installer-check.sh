#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh 64-bit prefix, as a studio
# deploys it by script:
#   windows-installer-check.sh SETUP.exe SETUP-64-BIT.exe WINDOWS_BUILD PRESET_FOLDER VERSION
# A silent install puts every file in place and registers the uninstaller;
# the installed modules load and render (the host tool of each architecture
# finding them where its hosts look) exactly as the built ones; a second
# install replaces the first (its uninstaller run first); an uninstall while
# a host has a module loaded stops before it removes anything; a silent
# uninstall leaves nothing of ours behind, keeps a preset of the user's and
# any folder it did not make.
set -euo pipefail
setup=$1 setup_64bit=$2 windows=$3 presets=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
run="$here/../../scripts/wine-run.sh"
source "$here/../../scripts/wine-loader.sh"
# The installer is a 32-bit program. Where the system runs none, the same
# script built as a 64-bit program is checked instead, and the x86 module's
# render is left out.
architectures=(x86_64 i686)
if [ -n "$kestrum_no_32bit" ]; then
  echo "the 64-bit build of the installer, and no x86 render: $kestrum_no_32bit"
  setup=$setup_64bit architectures=(x86_64)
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
for arch in "${architectures[@]}"; do
  platform=$([ $arch = x86_64 ] && echo x86_64-win || echo x86-win)
  tool="$windows/$arch/tools/kestrum-host.exe"
  # No --plugin: the tool finds the bundle where hosts of its architecture look.
  "$run" "$tool" "${render[@]}" --out "$work/installed-$arch.wav" >/dev/null
  "$run" "$tool" --plugin="$windows/Corvane Kestrum.vst3/Contents/$platform/Corvane Kestrum.vst3" "${render[@]}" --out "$work/built-$arch.wav" >/dev/null
  cmp "$work/installed-$arch.wav" "$work/built-$arch.wav" || fail "$arch: the installed module renders differently"
done
rm -rf "$work"

echo "an uninstall while a host has the x86-64 module loaded"
held=$(mktemp -d)
# One sample a block at 192 kHz: minutes of work with the module loaded.
"$run" "$windows/x86_64/tools/kestrum-host.exe" render --signal noise --seconds 120 --rate 192000 --block 1 --out "$held/held.wav" >/dev/null 2>&1 &
host=$!
for _ in $(seq 300); do
  ls "$held"/.held.wav.partial-* >/dev/null 2>&1 && break
  sleep 0.1
done
ls "$held"/.held.wav.partial-* >/dev/null 2>&1 || fail "the host tool did not start rendering through the installed module"
installed=$(ours)
status=0
# _?= runs the uninstaller in place and returns its exit code. NSIS reads
# it only unquoted, so the words go as separate arguments (Wine quotes an
# argument that holds a space).
"$run" "$c/Program Files/Corvane Plugins/Corvane Kestrum/Uninstall.exe" /S _?=C:\\Program Files\\Corvane Plugins\\Corvane Kestrum || status=$?
[ $status -ne 0 ] || fail "the uninstaller reported success with the module in use"
[ "$(ours)" = "$installed" ] || { diff <(echo "$installed") <(ours) >&2; fail "the uninstaller removed files although a module was in use"; }
wineserver -k 2>/dev/null || true
wait $host 2>/dev/null || true
rm -rf "$held"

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

echo "an install into a folder inside the user's own empty folder"
mkdir "$c/EmptyUserFolder"
"$run" "$setup" /S "/D=C:\EmptyUserFolder\Kestrum"
wineserver -w
test -f "$c/EmptyUserFolder/Kestrum/Uninstall.exe" || fail "no uninstaller in the folder given with /D="
"$run" "$c/EmptyUserFolder/Kestrum/Uninstall.exe" /S
wineserver -w
sleep 1; wineserver -w
test -d "$c/EmptyUserFolder" || fail "the uninstaller removed the user's own folder"
test -e "$c/EmptyUserFolder/Kestrum" && fail "the uninstaller left the folder it made"
rmdir "$c/EmptyUserFolder"
[ "$(ours)" = "$before" ] || { diff <(echo "$before") <(ours) >&2; fail "the uninstall from the folder given left files behind"; }
echo "installer checks passed"
