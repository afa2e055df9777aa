/*
 * Designs a peaking section from matched poles and writes it to the sections in the shared
 * saturated state. prepare() records the sample rate, which design() combines with the frequency,
 * gain and q fields. Changed fields reach the audio only after another updateCoefficients().
 */
#include "BellFilter.h"

#include "MatchedPoles.h"

#include <cmath>

namespace kestrum
{

void BellFilter::prepare (float rate, int numChannels)
{
    sampleRate = static_cast<double> (rate);
    state.prepare (sampleRate, numChannels);
}

BiquadCoefficients BellFilter::design() const noexcept
{
    const double designQuality = q / 4.0;
    const double g = std::pow (10.0, gainDb / 20.0);
    const auto p = designMatchedPoles (2.0 * frequency / sampleRate, designQuality * std::sqrt (g));

    const double gSquared = g * g;
    const double R1 = gSquared * (p.A0 * p.phi0 + p.A1 * p.phi1 + p.A2 * p.phi2);
    const double R2 = gSquared * (p.A1 - p.A0 + 4.0 * (p.phi0 - p.phi1) * p.A2);

    const double B0 = p.A0;
    const double B2 = (R1 - R2 * p.phi1 - B0) / (4.0 * p.phi1 * p.phi1);
    const double B1 = R2 + B0 + 4.0 * (p.phi1 - p.phi0) * B2;

    // s stands in for sqrt (B0): the same value, without the rounding.
    const double s = 1.0 + p.a1 + p.a2;
    BiquadCoefficients c;
    c.b1 = (s - std::sqrt (B1)) / 2.0;
    // W equals b0 + b2, so the three numerator terms sum to s, the denominator's sum, and the gain
    // at DC is 1.
    const double W = s - c.b1;
    c.b0 = (W + std::sqrt (W * W + B2)) / 2.0;
    c.b2 = -B2 / (4.0 * c.b0);
    c.a1 = p.a1;
    c.a2 = p.a2;
    return c;
}

void BellFilter::updateCoefficients() noexcept
{
    // An unusable design is replaced by the identity here, so the band's section then passes its
    // input unchanged.
    copyCoefficients (state.sections, design());
}

} // namespace kestrum
