// The oversampled loops for CPUs with AVX-512: the two-lane code with the
// AVX-512 encoding (thirty-two registers), and the half-band filters and
// the packed filters on 512-bit registers, four frames or four stages to a
// register (the build gives this file alone those flags). It runs only
// where the CPU and the system support them; the 32-bit build leaves it out.
#include "PairKernelLoops.h"

const kestrum::PairKernels& kestrum::detail::avx512Kernels() noexcept
{
    return Loops<xsimd::sse4_2, xsimd::avx512f>::table();
}
