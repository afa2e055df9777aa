// The oversampled loops for CPUs with AVX-512: the four-lane code of the FMA
// build, compiled with the AVX-512 encoding, which gives the packed filter
// loop thirty-two registers for its stages instead of sixteen (the build
// gives this file alone those flags). It runs only where the CPU and the
// system support them; the 32-bit build leaves it out.
#include "PairKernelLoops.h"

const kestrum::PairKernels& kestrum::detail::avx512Kernels() noexcept
{
    return Loops<xsimd::sse4_2, xsimd::fma3<xsimd::avx2>>::table();
}
