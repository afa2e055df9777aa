#!/usr/bin/env bash
# The LV2 bundle in jalv (its console host) on a private JACK server with
# the dummy driver, so no sound card or sound server is needed:
#   jalv-check.sh LV2_FOLDER URI
# jalv instantiates the plug-in and runs it; the latency it hands to JACK
# is 94, and a signal looped through the plug-in comes back one period plus
# 94 samples later (a loop through any one client costs a period); the
# lv2:enabled port bypasses it; its console lists the seventeen controls at
# their defaults and sets them by symbol; the factory presets are listed and
# applied; and a state restored at start-up (the Telephone preset's, as a
# host saves it) changes the sound. jalv must exit cleanly and print no error
# or warning. (This jalv cannot save state, so that is left to the
# framework's LV2 hosting and Ardour.)
set -u
folder=$(realpath "$1") uri=$2
here=$(cd "$(dirname "$0")" && pwd)
export LV2_PATH=$folder
unset DISPLAY                                   # headless: nothing here opens a window
export JACK_DEFAULT_SERVER=kestrum_check_$$     # a private server, whatever else runs here
export JACK_NO_AUDIO_RESERVATION=1
rate=48000 period=512 latency=94
work=$(mktemp -d)
pids=() failures=0
cleanup() {
  exec 9>&- 2>/dev/null
  local i; for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
die() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && sed 's/^/  jalv| /' "$log"; exit 1; }
ok() { echo "ok:   $*"; }
check() { if eval "$1"; then ok "$2"; else echo "FAIL: $2"; failures=$((failures + 1)); fi; }
near() { python3 -c "import sys; sys.exit(0 if abs(($1)-($2)) <= $3 else 1)"; }
above() { python3 -c "import sys; sys.exit(0 if ($1) > ($2) else 1)"; }
wait_port() { local i; for ((i = 0; i < $2 * 10; i++)); do jack_lsp 2>/dev/null | grep -qx "$1" && return 0; sleep 0.1; done; return 1; }

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r $rate -p $period >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null 2>&1 || die "jackd (dummy driver) did not start: $(cat "$work/jackd.log")"
# The test signal: a 240 Hz sine on the left, 720 Hz on the right, at -17 dBFS.
jack_simple_client >"$work/sine.log" 2>&1 &
pids+=($!)
wait_port jack_simple_client:output2 5 || die "the sine source did not start"

jalv_pid=
start_jalv() {  # start_jalv NAME [options]: jalv reads commands from a FIFO held open on fd 9
  local name=$1; shift
  log=$work/$name.log
  mkfifo "$work/$name.in"
  jalv -x -n "$name" "$@" "$uri" <"$work/$name.in" >"$log" 2>&1 &
  jalv_pid=$!; pids+=($jalv_pid)
  exec 9>"$work/$name.in"
  wait_port "$name:audio_out_2" 10 || die "jalv $name: the plug-in's ports did not appear"
  jack_connect jack_simple_client:output1 "$name:audio_in_1" && jack_connect jack_simple_client:output2 "$name:audio_in_2" \
    || die "jalv $name: cannot connect its ports"
}
stop_jalv() {  # closing its input ends jalv
  exec 9>&-
  wait "$jalv_pid"; local rc=$?
  check "[ $rc -eq 0 ]" "jalv $(basename "$log" .log) ends with status 0 (it gave $rc)"
  check "! grep -Eiq 'error|warn|fail|missing|invalid' '$log'" "jalv $(basename "$log" .log) prints no error or warning"
}
record() {  # record PORT1 PORT2 NAME: "left right" RMS dBFS of the last second of a 1.5 s take
  jack_rec -f "$work/$3.wav" -d 1.5 -b 16 "$1" "$2" >/dev/null 2>&1 || die "jack_rec failed"
  python3 "$here/wav-level.py" "$work/$3.wav" 0.5
}
agree() { python3 -c "import sys; a = '$1'.split(); b = '$2'.split(); sys.exit(0 if len(a) == len(b) == 2 and all(abs(float(x) - float(y)) <= 0.03 for x, y in zip(a, b)) else 1)"; }
# "left right" dBFS at a client's outputs, taken until two takes agree: a
# dropout on a busy machine spoils one take, not the check.
level() {
  local previous="" current=""
  for _ in 1 2 3 4 5; do
    sleep 0.3
    current=$(record "$1:audio_out_1" "$1:audio_out_2" "$2")
    [ -n "$previous" ] && agree "$previous" "$current" && break
    previous=$current
  done
  echo "$current"
}

# The measurement itself: a 0.2 sine reads -16.99 dBFS, anything else is
# dropouts (a machine too busy for a real-time check).
for attempt in 1 2 3; do
  read dry_left dry_right < <(record jack_simple_client:output1 jack_simple_client:output2 dry)
  near "$dry_left" -16.99 0.05 && near "$dry_right" -16.99 0.05 && break
  [ $attempt -eq 3 ] && die "the dry signal reads $dry_left / $dry_right dBFS, not -16.99: too many dropouts to measure"
done

start_jalv kestrum
for _ in $(seq 50); do
  reported=$(jack_lsp -l kestrum:audio_out_1 | sed -n 's/.*playback latency = \[ \([0-9]*\) [0-9]* \].*/\1/p')
  [ "$reported" = "$latency" ] && break; sleep 0.1
done
check "[ '$reported' = $latency ]" "the latency handed to JACK is $reported"

stdbuf -oL jack_iodelay >"$work/iodelay.log" 2>&1 &
iodelay=$!; pids+=($iodelay)
wait_port jack_delay:in 5 || die "jack_iodelay did not start"
jack_disconnect jack_simple_client:output1 kestrum:audio_in_1
jack_connect jack_delay:out kestrum:audio_in_1 && jack_connect kestrum:audio_out_1 jack_delay:in
roundtrip=
for _ in $(seq 100); do
  sleep 0.1
  roundtrip=$(tr '\r' '\n' <"$work/iodelay.log" | sed -n 's/^ *\([0-9.]*\) frames .*roundtrip.*/\1/p' | tail -1)
  [ -n "$roundtrip" ] && sleep 0.5 && roundtrip=$(tr '\r' '\n' <"$work/iodelay.log" | sed -n 's/^ *\([0-9.]*\) frames .*roundtrip.*/\1/p' | tail -1) && break
done
kill $iodelay; wait $iodelay 2>/dev/null
jack_disconnect jack_delay:out kestrum:audio_in_1 2>/dev/null
jack_connect jack_simple_client:output1 kestrum:audio_in_1
# A loop through one client costs one period; the rest is the plug-in's.
check "[ -n '$roundtrip' ] && near '$roundtrip - $period' $latency 1" "a loop through the plug-in takes ${roundtrip:-nothing} = $period + $latency samples"

read default_left default_right < <(level kestrum default)
enabled_port=$(lv2info "$uri" | awk '/^	Port [0-9]+:/ { port = $2 } /Symbol: *enabled$/ { sub(":", "", port); print port }')
echo "set $enabled_port 0" >&9
read off_left off_right < <(level kestrum bypassed)
check "near $off_left $dry_left 0.1 && near $off_right $dry_right 0.1" "enabled off: the dry signal ($off_left / $off_right dBFS)"
echo "set $enabled_port 1" >&9
read on_left on_right < <(level kestrum enabled)
check "near $on_left $default_left 0.1 && near $on_right $default_right 0.1" "enabled on: the plug-in's sound again ($on_left / $on_right dBFS)"

# The console's controls (read from its log once it ends), then set by symbol
echo "controls" >&9
# Set by symbol: the low bell at 240 Hz, +15 dB, lifts the left sine.
echo "lowbellfrequency = 240" >&9
echo "lowbellgain = 15" >&9
read boosted_left boosted_right < <(level kestrum boosted)
check "above '$boosted_left - $default_left' 6" "lowbellgain = 15 at 240 Hz lifts the left sine ($default_left -> $boosted_left dBFS)"
echo "lowbellgain = 0" >&9
echo "lowbellfrequency = 85" >&9
read back_left back_right < <(level kestrum back)
check "near $back_left $default_left 0.1 && near $back_right $default_right 0.1" "the defaults set again sound as at the start"

# jalv loads the presets' data when it lists them.
echo "presets" >&9
sleep 0.5
echo "preset $uri/presets/telephone" >&9   # high-pass at 300 Hz: the 240 Hz sine drops
read telephone_left telephone_right < <(level kestrum telephone)
check "above '$default_left - $telephone_left' 2" "the Telephone preset cuts 240 Hz ($default_left -> $telephone_left dBFS)"
echo "preset $uri/presets/flat-reference" >&9
read flat_left flat_right < <(level kestrum flat)
check "near $flat_left $default_left 0.1 && near $flat_right $default_right 0.1" "the Flat Reference preset restores the defaults"
stop_jalv
# All seventeen controls, each first shown at its default.
for control in "lowbellfrequency = 85" "lowbellgain = 0" "lowbellbandwith = 3" "midbellfrequency = 2500" "midbellgain = 0" \
               "midbellbandwith = 3" "highbellfrequency = 15000" "highbellgain = 0" "highbellbandwith = 3" "highpasscutoff = 10" \
               "lowpasscutoff = 22000" "tiltgain = 0" "lowbellBypass = 0" "midbellBypass = 0" "highbellBypass = 0" "toneBypass = 0" \
               "gainstageOn = 0"; do
  shown=$(grep -Em1 "^(> )?${control%% *} = " "$log" | sed 's/^> //')
  check "[ '$shown' = '$control.000000' ]" "jalv's console first shows $control (it shows: $shown)"
done
controls=$(grep -Eo '^(> )?[A-Za-z]+ = [-0-9.]+$' "$log" | sed 's/^> //; s/ = .*//' | grep -vx enabled | sort -u | wc -l)
check "[ $controls -eq 17 ]" "jalv's console has 17 controls besides the host's bypass ($controls)"
listed=$(grep -o "$uri/presets/[a-z-]* ([^)]*)" "$log" | sort -u | wc -l)
presets=$(grep -c 'a pset:Preset' "$folder/Corvane Kestrum.lv2/presets.ttl")
check "[ $listed -eq $presets ]" "jalv lists $listed presets ($presets in the bundle)"

# A state restored at start-up, as a host saved it: the Telephone preset's.
mkdir -p "$work/state"
{
  printf '@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n'
  printf '@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n<>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\tstate:state [\n' "$uri"
  sed -n "/presets\/telephone>/,/\] \./p" "$folder/Corvane Kestrum.lv2/presets.ttl" | grep 'StateString'
  printf '\t] .\n'
} > "$work/state/state.ttl"
start_jalv restored -l "$work/state"
read restored_left restored_right < <(level restored restored)
check "near $restored_left $telephone_left 0.1 && near $restored_right $telephone_right 0.1" "a restored state sounds as its preset ($restored_left / $restored_right dBFS)"
stop_jalv

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "jalv checks passed"
