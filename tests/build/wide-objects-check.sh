#!/usr/bin/env bash
# The objects built for wider instruction sets (the FMA and AVX-512 loops)
# may define nothing with external linkage but their table accessor: any
# other such symbol (an inline function or template instance they happened
# to compile) could be the copy the linker keeps for every caller, and the
# baseline code would then run wider instructions than the CPU may have.
# Only code counts (nm's T, W and i: data such as type descriptions or the
# exception personality's reference cannot run); allowed besides the
# accessor is code for the wide register types themselves (their functions
# and operators), which only wide code can call.
# Usage: wide-objects-check.sh LIBRARY
set -euo pipefail
library=$1
listing=$(nm -C --defined-only --extern-only "$library")
status=0
found=0
# Each object's own register types: the AVX-512 object's code may be
# EVEX-encoded, so a type of the FMA object's must never come from it.
for object in PairKernelsFma PairKernelsAvx512; do
  case $object in
    PairKernelsFma) wide='xsimd::fma3<xsimd::avx>'; accessor=fmaKernels ;;
    PairKernelsAvx512) wide='xsimd::(fma3<xsimd::avx2>|avx512[a-z]*)'; accessor=avx512Kernels ;;
  esac
  symbols=$(awk -v member="$object.cpp.o:" '$0 == member { inside = 1; next } /\.o:$/ { inside = 0 } inside && NF >= 3 && ($2 == "T" || $2 == "W" || $2 == "i")' <<< "$listing")
  [ -n "$symbols" ] || continue
  found=$((found + 1))
  extra=$(grep -v -E "kestrum::detail::$accessor\(\)\$|^[0-9a-f]+ [A-Za-z] xsimd::[a-z_]+<[^<>]*, $wide|^[0-9a-f]+ [A-Za-z] xsimd::operator[^(]*\(xsimd::batch<[^<>]*, $wide" <<< "$symbols" || true)
  if [ -n "$extra" ]; then
    echo "$object defines more than its accessor:"
    echo "$extra"
    status=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "no wide object found in $library"
  exit 1
fi
[ "$status" -eq 0 ] && echo "$found wide objects define only their accessor"
exit $status
