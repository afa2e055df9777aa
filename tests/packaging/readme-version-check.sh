#!/usr/bin/env bash
# The README's Install section names the release files of the project's
# version, and no other:   readme-version-check.sh README.md VERSION
set -euo pipefail
readme=$1 version=$2
mentions=$(grep -oE 'Release [0-9]+\.[0-9]+\.[0-9]+|corvane-kestrum_[0-9.]+_amd64\.deb|Corvane-Kestrum-[0-9.]+-(Setup\.exe|linux-x86_64\.tar\.gz)' "$readme" | sort -u)
[ -n "$mentions" ] || { echo "FAIL: the README names no release files" >&2; exit 1; }
stale=$(echo "$mentions" | while IFS= read -r mention; do
  [ "$(echo "$mention" | grep -oE '[0-9]+\.[0-9]+\.[0-9]+')" = "$version" ] || echo "$mention"
done)
[ -z "$stale" ] || { echo "FAIL: the README names another version than $version: $stale" >&2; exit 1; }
echo "$mentions"
