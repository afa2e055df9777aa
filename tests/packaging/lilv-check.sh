#!/usr/bin/env bash
# The LV2 bundle through lilv's own tools, as Linux hosts' scanners read it:
#   lilv-check.sh LV2_FOLDER URI VERSION PRESET_COUNT
# lv2ls lists the plug-in once; lv2info reads its data without a complaint
# and finds the name, the latency port, the presets, urid:map as the one
# required feature and the seventeen parameters' control ports with their
# ranges and defaults (the switches toggled), whose units lilv's parser reads
# as Hz and dB; lv2bench, which offers no block-length bound and no options,
# instantiates and runs it in blocks longer than the 1024 samples such a host
# is given.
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
# The parameters' ports, as lv2info shows them: "symbol min max default toggled".
ports=$(echo "$info" | awk '
  function flush() { if (control && input && symbol != "freeWheeling" && symbol != "enabled") print symbol, min, max, def, toggled }
  /^\tPort [0-9]+:/ { flush(); control = input = toggled = 0; symbol = min = max = def = "-" }
  /ControlPort$/ { control = 1 } /InputPort$/ { input = 1 } /#toggled/ { toggled = 1 }
  /Symbol:/ { symbol = $2 } /Minimum:/ { min = $2 + 0 } /Maximum:/ { max = $2 + 0 } /Default:/ { def = $2 + 0 }
  END { flush() }')
expected="lowbellfrequency 30 500 85 0
lowbellgain -15 15 0 0
lowbellbandwith 0.2 10 3 0
midbellfrequency 200 10000 2500 0
midbellgain -15 15 0 0
midbellbandwith 0.2 10 3 0
highbellfrequency 1000 22000 15000 0
highbellgain -15 15 0 0
highbellbandwith 0.2 10 3 0
highpasscutoff 10 350 10 0
lowpasscutoff 2000 22000 22000 0
tiltgain -3 3 0 0
lowbellBypass 0 1 0 1
midbellBypass 0 1 0 1
highbellBypass 0 1 0 1
toneBypass 0 1 0 1
gainstageOn 0 1 0 1"
[ "$ports" = "$expected" ] || fail "the parameters' control ports are not as expected: $(diff <(echo "$expected") <(echo "$ports"))"

# Units, through lilv's own Turtle reader: each port's symbol and unit.
units=$(serdi -q -i turtle -o ntriples "file://$folder/Corvane Kestrum.lv2/dsp.ttl" | python3 -c '
import re, sys
symbol, unit = {}, {}
for line in sys.stdin:
    m = re.match(r"(_:\S+) <http://lv2plug.in/ns/lv2core#symbol> \"([^\"]+)\"", line)
    if m: symbol[m.group(1)] = m.group(2)
    m = re.match(r"(_:\S+) <http://lv2plug.in/ns/extensions/units#unit> <http://lv2plug.in/ns/extensions/units#(\w+)>", line)
    if m: unit[m.group(1)] = m.group(2)
print(" ".join(sorted(symbol[node] + "=" + u for node, u in unit.items())))')
[ "$units" = "highbellfrequency=hz highbellgain=db highpasscutoff=hz latency=frame lowbellfrequency=hz lowbellgain=db lowpasscutoff=hz midbellfrequency=hz midbellgain=db tiltgain=db" ] \
  || fail "units: $units"

grep -q "doap:revision \"${version%.*}\"" "$folder/Corvane Kestrum.lv2/dsp.ttl" || fail "dsp.ttl does not carry version ${version%.*}"

bench=$(lv2bench -b 4096 -n 48000 "$uri" 2>&1) || fail "lv2bench: $bench"
echo "$bench" | grep -q " $uri\$" || fail "lv2bench did not run the plug-in: $bench"
echo "lilv checks passed"
