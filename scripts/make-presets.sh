#!/usr/bin/env bash
# Writes the factory presets (resources/presets/factory-presets.txt) as
# VST3 preset files beside it, through the built bundle and the host tool:
# each file holds the state exactly as a host saves it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

bash "$root/scripts/build.sh" "$build" >/dev/null
tool="$build/tools/kestrum-host"
bundle="$build/Kestrum_artefacts/Release/VST3/Corvane Kestrum.vst3"
folder="$root/resources/presets"

grep -v '^#' "$folder/factory-presets.txt" | while IFS='|' read -r name settings; do
  name=$(echo "$name" | xargs)
  [ -n "$name" ] || continue
  arguments=()
  for setting in $settings; do
    arguments+=(--set "$setting")
  done
  "$tool" --plugin "$bundle" state save "$folder/$name.vstpreset" --force "${arguments[@]}"
done
