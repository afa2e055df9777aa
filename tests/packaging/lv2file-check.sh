#!/usr/bin/env bash
# The LV2 bundle through lv2file, which drives a plug-in by its control ports
# and presets alone, against the host tool through the VST3 bundle:
#   lv2file-check.sh LV2_FOLDER URI HOST_TOOL VST3_BUNDLE PRESET_FOLDER
# A port set with -p and a preset applied with -P render, sample for sample,
# what the host tool renders (unaligned, --raw, as lv2file writes) with the
# same value set by --set and with the same preset loaded by --load. Switches
# are compared once their fades and the gain stage's ramp are over: lv2file's
# ports reach the plug-in in its first block, where a change plays them,
# while the host tool's values are set before it starts.
set -euo pipefail
folder=$(realpath "$1") uri=$2 tool=$3 vst3=$4 presets=$5
here=$(cd "$(dirname "$0")" && pwd)
export LV2_PATH=$folder
unset DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
difference() { python3 "$here/wav-difference.py" "$@"; }

# A second of stereo noise as 32-bit float, which lv2file keeps as it is.
python3 - "$work/in.wav" <<'PY'
import random, struct, sys
rate, frames = 48000, 48000
random.seed(7)
body = b''.join(struct.pack('<ff', random.uniform(-0.4, 0.4), random.uniform(-0.4, 0.4)) for _ in range(frames))
fmt = struct.pack('<HHIIHH', 3, 2, rate, rate * 8, 8, 32)
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(body)) + b'WAVE'
                             + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(body)) + body)
PY

lv2file -i "$work/in.wav" -o "$work/lv2-default.wav" "$uri" >/dev/null 2>&1 || fail "lv2file cannot run the plug-in"
check() {  # check NAME "LV2FILE OPTIONS" "HOST TOOL OPTIONS" [FRAMES TO SKIP]
  local name=$1 lv2_options=$2 tool_options=$3 skip=${4:-0}
  # shellcheck disable=SC2086
  eval lv2file -i "'$work/in.wav'" -o "'$work/lv2-$name.wav'" $lv2_options "'$uri'" >"$work/lv2file.log" 2>&1 \
    || fail "lv2file $lv2_options: $(cat "$work/lv2file.log")"
  # shellcheck disable=SC2086
  eval "'$tool'" --plugin "'$vst3'" render --in "'$work/in.wav'" --raw $tool_options --out "'$work/vst3-$name.wav'" >/dev/null \
    || fail "kestrum-host $tool_options failed"
  local changed same
  changed=$(difference "$work/lv2-$name.wav" "$work/lv2-default.wav")
  python3 -c "import sys; sys.exit(0 if $changed > 1e-3 else 1)" || fail "lv2file $lv2_options changes nothing (largest difference $changed)"
  same=$(difference "$work/lv2-$name.wav" "$work/vst3-$name.wav" "$skip")
  python3 -c "import sys; sys.exit(0 if $same <= 1e-6 else 1)" || fail "lv2file $lv2_options and kestrum-host $tool_options differ by up to $same"
  echo "ok:   lv2file $lv2_options renders what kestrum-host $tool_options renders (largest difference $same after $skip frames)"
}
check lowbellgain "-p lowbellgain:6" "--set lowbellgain=6"
check switches "-p midbellgain:-9 -p gainstageOn:1 -p toneBypass:1" "--set midbellgain=-9 --set gainstageOn=on --set toneBypass=on" 36000
check telephone "-P Telephone" "--load '$presets/Telephone.vstpreset'"
echo "lv2file checks passed"
