#pragma once

namespace kestrum
{

// The instruction sets the oversampled loops are compiled for. Every x86-64
// CPU has SSE2; FMA (with AVX) is used only where the CPU reports it.
enum class SimdPath
{
    sse2,
    fma
};

bool isAvailable (SimdPath path) noexcept;

// The widest available path, unless KESTRUM_SIMD names another available
// one ("sse2" or "fma"), so that each path can be measured and tested on a
// machine that has both.
SimdPath chooseSimdPath() noexcept;

const char* nameOf (SimdPath path) noexcept;

} // namespace kestrum
