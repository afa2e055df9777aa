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
    //
    // It runs on four times the envelope and four times c, so the quarter
    // of the magnitude that the next envelope takes needs no
    // multiplication. Scaling by a power of two is exact for normal
    // numbers, so every value rounds as it would unscaled for magnitudes
    // from about 1e-307 to 1e308: below that, the last bits of a decaying
    // tail may differ (far under the silence floor, and flushed to zero
    // where the chain runs); above it, the state overflows one sample
    // sooner (only a double input near the largest double gets there, and
    // the channel then restarts as after any non-finite state).
    template <class V>
    struct SaturatorCurve
    {
        V kneeSlope, magnitudeGain, quarterEnvelopeGain, quarterKnee;
        V fourEnvelope, lastMagnitude;

        SaturatorCurve (const V& transientAmount, const V& scale, const V& kneeA, const V& kneeB, const V& envelopeNow,
                        const V& previousMagnitudeNow) noexcept
            : fourEnvelope (V (4.0) * envelopeNow), lastMagnitude (previousMagnitudeNow)
        {
            const V k = transientAmount / (transientAmount + V (1.0));
            const V knee = kneeA * kneeB;
            kneeSlope = V (0.75) * knee;
            quarterKnee = V (0.25) * knee;
            magnitudeGain = negMulAdd (V (0.25), k, V (1.0)) * scale;
            quarterEnvelopeGain = V (0.25) * (k * scale);
        }

        // The curve's value for x, with x's sign (a negative zero gives a
        // non-positive result).
        V shape (const V& x) noexcept
        {
            using std::abs;
            using std::copysign;
            // 4c = 2 envelope - previous, one multiply-subtract.
            const V fourC = mulSub (V (0.5), fourEnvelope, lastMagnitude);
            const V magnitude = abs (x);
            const V divisor = mulAdd (magnitude, kneeSlope, negMulAdd (fourC, quarterKnee, V (1.0)));
            const V numerator = mulAdd (magnitude, magnitudeGain, (fourEnvelope - fourC) * quarterEnvelopeGain);
            const V v = numerator / divisor;
            lastMagnitude = magnitude;
            fourEnvelope = magnitude + fourC;
            return copysign (v, x);
        }

        V envelope() const noexcept { return V (0.25) * fourEnvelope; }
        V previousMagnitude() const noexcept { return lastMagnitude; }
    };
} // namespace
} // namespace kestrum
