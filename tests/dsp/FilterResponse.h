#pragma once

#include "dsp/BiquadSection.h"

#include <complex>

namespace kestrum::test
{

// |H(e^jw)| of a designed section at `frequency` for `sampleRate`.
inline double magnitudeAt (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793238 * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

inline double decibels (double gain) { return 20.0 * std::log10 (gain); }

// Real poles (the hyperbolic branch) or a complex pair (the cosine branch).
inline bool hasRealPoles (const BiquadCoefficients& c) { return c.a1 * c.a1 >= 4.0 * c.a2; }

} // namespace kestrum::test
