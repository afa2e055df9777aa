#pragma once

#include <xsimd/xsimd.hpp>

#include <immintrin.h>

namespace kestrum
{
namespace // internal linkage, as in Biquad.h
{
    // a x b + c, and c - a x b: on SIMD registers the set's own multiply-add
    // (fused where the set has one), so the product that is fused is fixed
    // by the code, not left to the compiler; on one channel plain arithmetic.
    template <class V>
    inline V mulAdd (const V& a, const V& b, const V& c) noexcept { return a * b + c; }
    template <class V>
    inline V negMulAdd (const V& a, const V& b, const V& c) noexcept { return c - a * b; }
    template <class V>
    inline V mulSub (const V& a, const V& b, const V& c) noexcept { return a * b - c; }
    // The library's 512-bit registers have no multiply-add of their own
    // (it would be a multiply and an add, fused or not at the compiler's
    // choice), so those take the instructions directly.
    template <class Arch>
    constexpr bool isEightLane = sizeof (xsimd::batch<double, Arch>) == 64;

    template <class Arch>
    inline xsimd::batch<double, Arch> mulAdd (const xsimd::batch<double, Arch>& a, const xsimd::batch<double, Arch>& b,
                                              const xsimd::batch<double, Arch>& c) noexcept
    {
        if constexpr (isEightLane<Arch>)
            return _mm512_fmadd_pd (a.data, b.data, c.data);
        else
            return xsimd::fma (a, b, c);
    }
    template <class Arch>
    inline xsimd::batch<double, Arch> negMulAdd (const xsimd::batch<double, Arch>& a, const xsimd::batch<double, Arch>& b,
                                                 const xsimd::batch<double, Arch>& c) noexcept
    {
        if constexpr (isEightLane<Arch>)
            return _mm512_fnmadd_pd (a.data, b.data, c.data);
        else
            return xsimd::fnma (a, b, c);
    }
    template <class Arch>
    inline xsimd::batch<double, Arch> mulSub (const xsimd::batch<double, Arch>& a, const xsimd::batch<double, Arch>& b,
                                              const xsimd::batch<double, Arch>& c) noexcept
    {
        if constexpr (isEightLane<Arch>)
            return _mm512_fmsub_pd (a.data, b.data, c.data);
        else
            return xsimd::fms (a, b, c);
    }

} // namespace
} // namespace kestrum
