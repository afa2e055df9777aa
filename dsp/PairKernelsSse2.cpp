// The baseline build of the oversampled loops: SSE2, which every x86-64 CPU
// has (and the x86 build requires).
#include "PairKernelLoops.h"

const kestrum::PairKernels& kestrum::detail::sse2Kernels() noexcept
{
    return Loops<xsimd::sse2>::table();
}
