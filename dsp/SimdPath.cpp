#include "SimdPath.h"

#include <xsimd/xsimd.hpp>

#include <cstdlib>
#include <cstring>

namespace kestrum
{

bool isAvailable (SimdPath path) noexcept
{
    if (path == SimdPath::sse2)
        return true;
    // The CPU's own flags say nothing about whether the system saves the
    // wide registers on a task switch; the compiler's check covers both.
    const auto cpu = xsimd::available_architectures();
    bool usable = cpu.fma3_sse && cpu.sse4_2;
#if defined(__GNUC__)
    usable = usable && __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("fma");
#endif
    return usable;
}

SimdPath chooseSimdPath() noexcept
{
    if (const char* forced = std::getenv ("KESTRUM_SIMD"))
    {
        for (const auto path : { SimdPath::sse2, SimdPath::fma })
            if (std::strcmp (forced, nameOf (path)) == 0 && isAvailable (path))
                return path;
    }
    return isAvailable (SimdPath::fma) ? SimdPath::fma : SimdPath::sse2;
}

const char* nameOf (SimdPath path) noexcept
{
    return path == SimdPath::fma ? "fma" : "sse2";
}

} // namespace kestrum
