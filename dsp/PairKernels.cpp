#include "PairKernels.h"

namespace kestrum
{

const PairKernels& pairKernels (SimdPath path) noexcept
{
    return path == SimdPath::fma && isAvailable (SimdPath::fma) ? detail::fmaKernels() : detail::sse2Kernels();
}

} // namespace kestrum
