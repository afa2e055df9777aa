#pragma once

#include "FusedArithmetic.h"

#include <array>

namespace kestrum
{
// Everything here has internal linkage: the FMA and AVX-512 builds of the
// oversampled loops instantiate these for their own register types, and an
// instance compiled for a wider set must never stand in for the baseline.
// Functions with external linkage that use them are defined out of line in
// baseline files (BiquadSection.cpp, Saturator.cpp).
namespace
{
    // One second-order section on a register of any width: plain `double`
    // for one channel (the scalar reference), or a SIMD register holding a
    // pair of channels, or two sections side by side. Direct form I gives
    // y = b0 x + s1, with s1 = b1 x1 + b2 x2 - a1 y1 - a2 y2 known a sample
    // ahead, so a sample passes through the section in one multiply-add. It
    // keeps s1 and, for the sample after, s2 = b2 x1 - a2 y1 (the transposed
    // form): the same products of the same stored samples, summed in
    // another order, so it rounds like the direct form, with two values to
    // carry instead of four. The direct form's history (what the block after
    // reads, with its own coefficients) is kept up to date only in the steps
    // that `track`; a loop tracks at least each section's last two samples.
    template <class V>
    struct Biquad
    {
        V b0, b1, b2, a1, a2, x1, x2, y1, y2, s1, s2;

        // From the coefficients and the direct form's history, in the order
        // of the fields above.
        explicit Biquad (const std::array<V, 9>& r) noexcept
            : b0 (r[0]), b1 (r[1]), b2 (r[2]), a1 (r[3]), a2 (r[4]), x1 (r[5]), x2 (r[6]), y1 (r[7]), y2 (r[8]),
              s1 (negMulAdd (a1, y1, negMulAdd (a2, y2, mulAdd (b2, x2, b1 * x1)))),
              s2 (negMulAdd (a2, y1, b2 * x1))
        {
        }

        template <bool track = true>
        V process (const V& x) noexcept
        {
            const V y = mulAdd (b0, x, s1);
            s1 = negMulAdd (a1, y, mulAdd (b1, x, s2));
            s2 = negMulAdd (a2, y, b2 * x);
            if constexpr (track)
            {
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
            }
            return y;
        }
    };
} // namespace
} // namespace kestrum
