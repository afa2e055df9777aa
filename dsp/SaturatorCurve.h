#pragma once

#include "Biquad.h"

#include <cmath>

namespace kestrum
{
namespace // internal linkage, as in Biquad.h
{
    // The saturator's curve on a register of any width: plain `double` for
    // one channel (the scalar reference), or a SIMD register holding a pair
    // of channels, or two saturators side by side. For magnitude m, envelope
    // e = (m / 2 + envelope - previous / 2) / 2 and weight k it is
    //     (m - k (e - envelope)) scale / ((m - e) knee + 1),
    // rearranged so that m enters each term once and last (e = m / 4 + c,
    // with c known a sample ahead): the numerator and the divisor are then
    // one multiply-add each, side by side. Its constants (k, the knee, the
    // gains) are worked out once, when it is made. The divisor never drops
    // below 1: the old envelope is at most a quarter of the previous
    // magnitude, so m - e >= 0.
    template <class V>
    struct SaturatorCurve
    {
        V kneeSlope, magnitudeGain, envelopeGain, knee, envelope;
        V quarterMagnitude; // a quarter of the previous sample's magnitude (exact: a power of two)

        SaturatorCurve (const V& transientAmount, const V& scale, const V& kneeA, const V& kneeB, const V& envelopeNow,
                        const V& previousMagnitudeNow) noexcept
            : envelope (envelopeNow), quarterMagnitude (V (0.25) * previousMagnitudeNow)
        {
            const V k = transientAmount / (transientAmount + V (1.0));
            knee = kneeA * kneeB;
            kneeSlope = V (0.75) * knee;
            magnitudeGain = negMulAdd (V (0.25), k, V (1.0)) * scale;
            envelopeGain = k * scale;
        }

        // The curve's value for x, with x's sign (a negative zero gives a
        // non-positive result).
        V shape (const V& x) noexcept
        {
            using std::abs;
            using std::copysign;
            // c = (envelope - previous / 2) / 2, as one multiply-subtract:
            // halving and quartering are exact for normal numbers (from
            // about 1e-307 up, and far from overflow: every level a signal
            // reaches), so it rounds to the same value, one operation sooner.
            const V c = mulSub (V (0.5), envelope, quarterMagnitude);
            const V magnitude = abs (x);
            const V divisor = mulAdd (magnitude, kneeSlope, negMulAdd (c, knee, V (1.0)));
            const V numerator = mulAdd (magnitude, magnitudeGain, (envelope - c) * envelopeGain);
            const V v = numerator / divisor;
            quarterMagnitude = V (0.25) * magnitude;
            envelope = quarterMagnitude + c;
            return copysign (v, x);
        }

        V previousMagnitude() const noexcept { return V (4.0) * quarterMagnitude; }
    };
} // namespace
} // namespace kestrum
