#!/usr/bin/env bash
# Runs the tests the suite runs once per instruction set, on the AVX-512
# loops, in an emulated CPU that has AVX-512 (Bochs' Skylake-X model
# booting Debian's kernel from a RAM disk that holds the Release test
# programs and the built bundles). For machines whose CPU lacks AVX-512,
# where the suite shows that path as skipped. Not part of scripts/test.sh:
# the emulator runs the tests several hundred times slower than the CPU.
#
#   bash scripts/test-avx512-emulated.sh [GTEST_FILTER]
#
# Without a filter it runs the suite's per-path lists (tests/CMakeLists.txt)
# from both test programs; with one, only the matching tests of each. The
# work is split into shards, one emulator per core (KESTRUM_EMULATED_SHARDS
# to choose), each with its own share of the tests. Exits non-zero if any
# shard fails, or ends without saying how, or its tests did not run on
# AVX-512.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUM_BUILD_DIR:-$root/build}
work=$build/emulated
filter=${1:-}
shards=${KESTRUM_EMULATED_SHARDS:-$(nproc)}
[[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "KESTRUM_EMULATED_SHARDS must be a positive count: $shards" >&2; exit 2; }
[ "$shards" -le 12 ] || shards=12
hours=3

# bochs-term: the lightest of the display packages the emulator needs one of.
bash "$root/scripts/install-deps.sh" bochs bochs-term bochsbios vgabios busybox-static isolinux syslinux-common xorriso

# The test programs and the bundles, built as scripts/build.sh builds them.
[ -f "$build/CMakeCache.txt" ] || bash "$root/scripts/build.sh" "$build"
cmake --build "$build" -j"$(nproc)" --target kestrum_tests kestrum_raw_host_tests Kestrum_VST3 Kestrum_LV2
tests=$build/tests/kestrum_tests
raw_tests=$build/tests/kestrum_raw_host_tests
bundles=("$build/Kestrum_artefacts/Release/VST3/Corvane Kestrum.vst3" "$build/Kestrum_artefacts/Release/LV2/Corvane Kestrum.lv2")
for bundle in "${bundles[@]}"; do
  [ -d "$bundle" ] || { echo "no bundle at $bundle" >&2; exit 1; }
done

# Debian's kernel, unpacked from its package (not installed on this machine).
mkdir -p "$work/kernel"
kernel_package=$(apt-cache depends linux-image-amd64 | awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
[ -n "$kernel_package" ] || { echo "the package lists name no kernel package (run apt-get update)" >&2; exit 1; }
kernel=$work/kernel/$kernel_package.vmlinuz
if [ ! -f "$kernel" ]; then
  (cd "$work/kernel" && rm -f ./*.deb && apt-get download -qq "$kernel_package") \
    || { echo "could not download $kernel_package" >&2; exit 1; }
  dpkg-deb --fsys-tarfile "$work/kernel/$kernel_package"_*.deb | tar -x -O --wildcards './boot/vmlinuz-*' > "$kernel.part"
  mv "$kernel.part" "$kernel"
  rm -f "$work/kernel/$kernel_package"_*.deb
fi

# The RAM disk: busybox; the test programs, the bundles and the factory
# presets where they lie here (the programs know them by those paths); and
# every library they link.
ramdisk=$work/ramdisk
rm -rf "$ramdisk" && mkdir -p "$ramdisk"/{bin,dev,proc,sys,tmp}
cp /bin/busybox "$ramdisk/bin/"
cp "$root/tests/emulated/guest-init.sh" "$ramdisk/init"
copy_in() { mkdir -p "$ramdisk$(dirname "$1")" && cp -L "$1" "$ramdisk$1"; }
copy_in "$tests"
copy_in "$raw_tests"
for folder in "${bundles[@]}" "$root/resources/presets"; do
  mkdir -p "$ramdisk$(dirname "$folder")" && cp -r "$folder" "$ramdisk$(dirname "$folder")/"
done
{ echo "$tests"; echo "$raw_tests"; find "${bundles[@]}" -name '*.so'; } | while read -r program; do
  ldd "$program" | grep -o '/[^ ]*' | while read -r library; do copy_in "$library"; done
done

# The per-path lists, as the suite runs them.
list() { tr '\n' ' ' < "$root/tests/CMakeLists.txt" | grep -o "set($1 *\"[^\"]*\")" | sed 's/^[^"]*"\(.*\)")$/\1/'; }
in_process=${filter:-$(list KESTRUM_PER_PATH_TESTS)}
raw_host=${filter:-$(list KESTRUM_PER_PATH_RAW_TESTS)}
[ -n "$in_process" ] && [ -n "$raw_host" ] || { echo "the per-path lists were not found in tests/CMakeLists.txt" >&2; exit 1; }
# Every test the lists name must end in a shard, as passed, failed or skipped.
count() { { "$1" --gtest_list_tests --gtest_filter="$2" || true; } | grep -c '^  ' || true; }
expected=$(( $(count "$tests" "$in_process") + $(count "$raw_tests" "$raw_host") ))
[ "$expected" -gt 0 ] || { echo "no test matches the filter" >&2; exit 1; }
{
  echo "shard=\$(sed -n 's/.*kestrum\\.shard=\\([0-9]*\\).*/\\1/p' /proc/cmdline)"
  echo "export GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=\$shard GTEST_COLOR=no KESTRUM_SIMD=avx512"
  echo "status=0"
  printf '%q --gtest_filter=%q || status=1\n' "$tests" "$in_process" "$raw_tests" "$raw_host"
  echo 'exit $status'
} > "$ramdisk/run-tests"
(cd "$ramdisk" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1 > "$work/ramdisk.gz")

private_network=(unshare --net)
[ "$(id -u)" -eq 0 ] || private_network=(unshare --net --map-root-user)
"${private_network[@]}" true || { echo "cannot give the emulators a network of their own (unshare)" >&2; exit 1; }

# One boot disc and one emulator per shard. The kernel is told not to use
# the compacted register-save format: the emulator reports its size
# wrongly, and the kernel would then turn off AVX altogether.
run_shard() {
  local shard=$1 dir=$work/shard-$1
  rm -rf "$dir" && mkdir -p "$dir/disc/isolinux"
  cp /usr/lib/ISOLINUX/isolinux.bin /usr/lib/syslinux/modules/bios/ldlinux.c32 "$dir/disc/isolinux/"
  cp "$kernel" "$dir/disc/vmlinuz"
  cp "$work/ramdisk.gz" "$dir/disc/ramdisk.gz"
  cat > "$dir/disc/isolinux/isolinux.cfg" <<CFG
DEFAULT kestrum
PROMPT 0
TIMEOUT 0
LABEL kestrum
  KERNEL /vmlinuz
  APPEND initrd=/ramdisk.gz console=ttyS0,115200 quiet loglevel=3 mitigations=off clearcpuid=xsaves,xsavec kestrum.shard=$shard
CFG
  xorriso -as mkisofs -quiet -o "$dir/boot.iso" -b isolinux/isolinux.bin -c isolinux/boot.cat \
    -no-emul-boot -boot-load-size 4 -boot-info-table "$dir/disc" 2>/dev/null
  cat > "$dir/bochsrc" <<RC
megs: 1024
cpu: model=corei7_skylake_x, count=1, ips=400000000, reset_on_triple_fault=0
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/bochs/VGABIOS-lgpl-latest
display_library: rfb, options="timeout=0"
ata0-master: type=cdrom, path=boot.iso, status=inserted
boot: cdrom
com1: enabled=1, mode=file, dev=serial.txt
log: bochs.log
panic: action=fatal
error: action=ignore
info: action=ignore
debug: action=ignore
clock: sync=none, time0=local
RC
  echo c > "$dir/debugger.rc"
  # The emulator's display is a VNC server that waits for nobody; it runs
  # in a network of its own, so nothing can reach it. (The text display
  # would need a terminal, and it stops the emulator whenever the guest
  # idles.)
  (cd "$dir" && timeout -k 60 "$((hours * 3600))" "${private_network[@]}" \
    bochs -q -f "$dir/bochsrc" -rc "$dir/debugger.rc" > /dev/null 2>&1 < /dev/null) || true
}

echo "running $expected tests on AVX-512 in $shards emulated machines, one per core (about five minutes on twelve)"
started=$(date +%s)
# The emulators end with the script, however it ends.
stop_emulators() {
  kill $(jobs -p) 2>/dev/null || true
  pkill -f -- "-f $work/shard-" 2>/dev/null || true
}
trap stop_emulators EXIT
trap 'exit 130' INT TERM
for shard in $(seq 0 $((shards - 1))); do
  run_shard "$shard" &
done
wait

failed=0
ended=0
for shard in $(seq 0 $((shards - 1))); do
  log=$work/shard-$shard/serial.txt
  ran=$(grep -a -c -E '^\[ +(OK|FAILED|SKIPPED) +\] .* \([0-9]+ ms\)' "$log" 2>/dev/null || true)
  ended=$((ended + ran))
  if ! grep -a -q 'guest AVX-512: .*avx512f' "$log" 2>/dev/null; then
    echo "shard $shard: the emulated CPU showed no AVX-512 (see $log)"
    failed=1
  elif grep -a -q 'cannot run the avx512 loops' "$log"; then
    echo "shard $shard: the tests skipped the AVX-512 loops (see $log)"
    failed=1
  elif grep -a -q '^emulated run ended: exit 0' "$log"; then
    echo "shard $shard: passed, $ran tests"
  else
    echo "shard $shard: failed (see $log)"
    grep -a '^\[  FAILED  \]' "$log" | sort -u || true
    failed=1
  fi
done
if [ "$ended" -ne "$expected" ]; then
  echo "$ended of the $expected tests ended in the shards"
  failed=1
fi
echo "took $(( ($(date +%s) - started) / 60 )) min"
exit $failed
