/*
 * Solves the low-pass numerator from the shared pole step and hands the result to the saturated
 * sections, which do the filtering.
 */
#include "LowPassFilter.h"

#include "MatchedPoles.h"

#include <cmath>

namespace kestrum
{

void LowPassFilter::prepare (double rate, int numChannels)
{
    sampleRate = rate;
    state.prepare (sampleRate, numChannels);
}

BiquadCoefficients LowPassFilter::design() const noexcept
{
    const float twiceCutoff = 2.0f * cutoff;
    const auto p = designMatchedPoles (static_cast<double> (twiceCutoff) / sampleRate, q);
    const double R1 = p.A0 * p.phi0 + p.A1 * p.phi1 + p.A2 * p.phi2;
    // Solves A0 phi0 + B1 phi1 = R1 q^2, which sets the gain at the cutoff to q.
    const double B1 = (R1 * q * q - p.A0 * p.phi0) / p.phi1;

    BiquadCoefficients c;
    c.b0 = (std::sqrt (p.A0) + std::sqrt (B1)) / 2.0;
    // Makes b0 + b1 equal 1 + a1 + a2, so the gain at DC is one.
    c.b1 = std::sqrt (p.A0) - c.b0;
    c.b2 = 0.0;
    c.a1 = p.a1;
    c.a2 = p.a2;
    return c;
}

void LowPassFilter::updateCoefficients() noexcept
{
    copyCoefficients (state.sections, design());
}

} // namespace kestrum
