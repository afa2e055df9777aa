// The oversampled loops for CPUs with AVX and FMA: the same two-lane code,
// compiled with the AVX encoding and with every multiply-add fused, and the
// half-band filters two outputs at a time in four lanes (the build gives
// this file alone those flags). It runs only where the CPU and the system
// support both.
#include "PairKernelLoops.h"

const kestrum::PairKernels& kestrum::detail::fmaKernels() noexcept
{
    return Loops<xsimd::sse4_2, xsimd::fma3<xsimd::avx>>::table();
}
