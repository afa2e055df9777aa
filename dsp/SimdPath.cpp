/*
 * Picks the instruction set for the loops at run time. chooseSimdPath() tries a path named in the
 * environment, then the wider paths in order, and isAvailable() decides each case.
 */
#include "SimdPath.h"

#include <xsimd/xsimd.hpp>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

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
    // The AVX-512 test below builds on this result, so a CPU that fails here is refused both
    // paths.
    if (path == SimdPath::fma)
        return usable;

#if KESTRUM_HAS_AVX512_LOOPS && defined(__GNUC__)
    return usable && cpu.avx512dq && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f")
        && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");
#else
    // Built without these loops, AVX-512 is refused even when named in the environment.
    return false;
#endif
}

SimdPath chooseSimdPath() noexcept
{
    if (const char* forced = std::getenv ("KESTRUM_SIMD"))
    {
        // The match is exact and case-sensitive; an unknown name or an unavailable path falls
        // through to the automatic choice.
        for (const auto path : allSimdPaths)
            if (std::strcmp (forced, nameOf (path)) == 0 && isAvailable (path))
                return path;
    }
    for (const auto path : { SimdPath::avx512, SimdPath::fma })
        if (isAvailable (path))
            return path;
    return SimdPath::sse2;
}

const char* nameOf (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::sse2: return "sse2";
        case SimdPath::fma: return "fma";
        case SimdPath::avx512: return "avx512";
    }
    return "sse2";
}

} // namespace kestrum
