#!/usr/bin/env bash
# The LV2 bundle through lilv's own tools, as Linux hosts' scanners read it:
#   lilv-check.sh LV2_FOLDER URI VERSION PRESET_COUNT
# lv2ls lists the plug-in once; lv2info reads its data without a complaint
# and finds the name, the latency port, the presets and urid:map as the one
# required feature; lv2bench, which offers no block-length bound and no
# options, instantiates and runs it in blocks longer than the 1024 samples
# such a host is given.
set -euo pipefail
folder=$(realpath "$1") uri=$2 version=$3 presets=$4
export LV2_PATH=$folder
HOME=$(mktemp -d)
export HOME
trap 'rm -rf "$HOME"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

listed=$(lv2ls)
[ "$listed" = "$uri" ] || fail "lv2ls lists: $listed"

info=$(lv2info "$uri" 2>"$HOME/stderr") || fail "lv2info failed: $(cat "$HOME/stderr")"
[ -s "$HOME/stderr" ] && fail "lv2info complains: $(cat "$HOME/stderr")"
echo "$info" | grep -q '^	Name: *Corvane Kestrum$' || fail "no name: $info"
echo "$info" | grep -q '^	Author: *Corvane Plugins$' || fail "no author"
echo "$info" | grep -q '^	Author Email: *mailto:support@corvane.example$' || fail "the author's mail is not a mailto URI"
echo "$info" | grep -q '^	Has latency: *yes, reported by port' || fail "no latency port"
echo "$info" | grep -q '^	Required Features: *http://lv2plug.in/ns/ext/urid#map$' || fail "required features: $(echo "$info" | grep -A2 Required)"
echo "$info" | grep -A1 'Required Features' | tail -1 | grep -q 'Optional Features' || fail "more than urid:map required"
found=$(echo "$info" | sed -n '/Presets:/,/^$/p' | grep -c '^	  *[A-Z]')
[ "$found" -eq "$presets" ] || fail "$found presets listed, $presets expected"
grep -q "doap:revision \"${version%.*}\"" "$folder/Corvane Kestrum.lv2/dsp.ttl" || fail "dsp.ttl does not carry version ${version%.*}"

bench=$(lv2bench -b 4096 -n 48000 "$uri" 2>&1) || fail "lv2bench: $bench"
echo "$bench" | grep -q " $uri\$" || fail "lv2bench did not run the plug-in: $bench"
echo "lilv checks passed"
