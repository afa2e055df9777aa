#!/usr/bin/env bash
# The main job on a fresh machine: install what is missing, build, install
# the bundle for this user and render audio through the installed plug-in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

step() { echo "== $*"; }
started=$SECONDS

step "1/4 Packages (only what is missing is installed)"
bash "$root/scripts/install-deps.sh"
# The demo builds only what it uses: the two modules (the LV2 one with its
# presets) and the host tool; scripts/test.sh builds the rest.
step "2/4 Building the VST3 and LV2 modules and the host tool on $(nproc) cores (a first build takes minutes)"
KESTRUM_BUILD_TARGETS="Kestrum_VST3 Kestrum_LV2 kestrum-host" bash "$root/scripts/build.sh"
step "3/4 Installing for $(id -un)"

bundle="$root/build/Kestrum_artefacts/Release/VST3/Corvane Kestrum.vst3"
target="$HOME/.vst3/Corvane Kestrum.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$target"
cp -R "$bundle" "$target"
echo "installed $target"

# The LV2 bundle (with its presets inside), where Linux hosts look for
# the user's LV2 plug-ins.
lv2="$root/build/Kestrum_artefacts/Release/LV2/Corvane Kestrum.lv2"
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/Corvane Kestrum.lv2"
cp -R "$lv2" "$HOME/.lv2/"
echo "installed $HOME/.lv2/Corvane Kestrum.lv2"

# The factory presets, where Linux hosts' preset browsers look for this
# plug-in's: ~/.vst3/presets/<vendor>/<plug-in>/.
presets="$HOME/.vst3/presets/Corvane Plugins/Corvane Kestrum"
mkdir -p "$presets"
cp "$root"/resources/presets/*.vstpreset "$presets/"
echo "installed the factory presets in $presets"

# The host tool goes where a user's shell finds it.
host="$HOME/.local/bin/kestrum-host"
mkdir -p "$HOME/.local/bin"
install -m 755 "$root/build/tools/kestrum-host" "$host"
echo "installed $host"
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "note: $HOME/.local/bin is not on PATH; add it (export PATH=\"\$HOME/.local/bin:\$PATH\") to run kestrum-host by name" ;;
esac

out="$root/demo"
mkdir -p "$out"
step "4/4 Rendering, measuring and drawing through the installed plug-in"

# From here on everything goes through the installed bundle.
"$host" info
"$host" render --signal noise --seed 1 --seconds 3 --rate 48000 --amplitude 0.25 \
    --set lowbellgain=6 --set lowbellfrequency=120 --set highbellgain=-4 --set tiltgain=1.5 \
    --out "$out/noise-through-kestrum.wav"
"$host" response --rate 48000 \
    --set lowbellgain=6 --set lowbellfrequency=120 --set highbellgain=-4 --set tiltgain=1.5 --set highpasscutoff=40 \
    --csv "$out/response.csv" --png "$out/response.png"
# The README's pictures of the tone control and of the filters' corners.
"$host" response --rate 48000 --set tiltgain=3 --png "$out/tilt.png"
"$host" response --rate 48000 --set highpasscutoff=350 --set lowpasscutoff=5000 --png "$out/corners.png"

# The editor, opened by the host in a real window (a virtual one when this
# machine has no display).
snapshot=("$host" snapshot --png "$out/editor.png" --set midbellgain=4.5 --set lowbellBypass=on --set gainstageOn=on)
if [ -n "${DISPLAY:-}" ]; then
    "${snapshot[@]}"
else
    xvfb-run -a -s "-screen 0 1024x768x24" "${snapshot[@]}"
fi
echo "demo output in $out ($((SECONDS - started)) s in all)"
