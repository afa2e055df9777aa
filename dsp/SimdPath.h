#pragma once

#include <array>

namespace kestrum
{

// The instruction sets the oversampled loops are compiled for. Every x86-64
// CPU has SSE2; FMA (with AVX) and AVX-512 are used only where the CPU and
// the system report them. The 32-bit build has no AVX-512 loops.
enum class SimdPath
{
    sse2,
    fma,
    avx512
};

inline constexpr std::array<SimdPath, 3> allSimdPaths { SimdPath::sse2, SimdPath::fma, SimdPath::avx512 };

bool isAvailable (SimdPath path) noexcept;

// The widest available path (AVX-512, then AVX + FMA, then SSE2), unless
// KESTRUM_SIMD names another available path ("sse2", "fma" or "avx512"), so
// that each path can be measured and tested on a machine that has several.
SimdPath chooseSimdPath() noexcept;

const char* nameOf (SimdPath path) noexcept;

} // namespace kestrum
