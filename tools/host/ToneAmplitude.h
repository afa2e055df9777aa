#pragma once

#include <cmath>

namespace kestrum::host
{

// The amplitude of the component of `x` at `frequency` over [start, start +
// length): a whole number of its cycles, so correlation with sine and cosine
// isolates it.
inline double toneAmplitude (const float* x, int start, int length, double frequency, double sampleRate)
{
    const double step = 6.283185307179586 * frequency / sampleRate;
    double inPhase = 0.0, quadrature = 0.0;
    for (int i = start; i < start + length; ++i)
    {
        inPhase += x[i] * std::sin (step * i);
        quadrature += x[i] * std::cos (step * i);
    }
    return 2.0 * std::sqrt (inPhase * inPhase + quadrature * quadrature) / length;
}

} // namespace kestrum::host
