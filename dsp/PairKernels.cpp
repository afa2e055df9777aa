#include "PairKernels.h"

namespace kestrum
{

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
        default: return detail::sse2Kernels();
    }
}

} // namespace kestrum
