/*
 * Maps a SIMD path to its table of loops, with SSE2 standing in for unavailable paths.
 */
#include "PairKernels.h"

namespace kestrum
{

bool FilterLanes::anyFading() const noexcept
{
    return switches[0].fading() || switches[1].fading() || switches[2].fading() || switches[3].fading();
}

const PairKernels& pairKernels (SimdPath path) noexcept
{
    if (! isAvailable (path))
        return detail::sse2Kernels();
    switch (path)
    {
        case SimdPath::fma: return detail::fmaKernels();
#if KESTRUM_HAS_AVX512_LOOPS
        case SimdPath::avx512: return detail::avx512Kernels();
#endif
        // Also taken by avx512 when its loops are not built in: it drops to SSE2, not FMA.
        default: return detail::sse2Kernels();
    }
}

} // namespace kestrum
