#include "HalfBandDesign.h"

#include <juce_dsp/juce_dsp.h>

namespace kestrum
{
namespace
{
    // The settings pass through single precision on their way to the design,
    // as they do in the framework's oversampler; that keeps the coefficients
    // identical to the ones it uses.
    HalfBandTaps design (float transitionWidth, float stopbandDb)
    {
        const auto fir = juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (
            static_cast<double> (transitionWidth), static_cast<double> (stopbandDb));
        const auto length = static_cast<int> (fir->getFilterOrder()) + 1;
        jassert (length % 4 == 3);

        HalfBandTaps taps;
        for (int k = 0; k < length / 2; k += 2)
            taps.evenTaps.push_back (fir->getRawCoefficients()[k]);
        return taps;
    }
} // namespace

OversamplerDesign OversamplerDesign::make()
{
    OversamplerDesign d;
    // Next to the host rate the framework's maximum quality uses half its
    // usual transition widths (0.10 and 0.12) at -90 and -75 dB; the two
    // stages above it use 0.05 and -90 dB both ways.
    d.up[0] = design (0.10f * 0.5f, -90.0f);
    d.down[0] = design (0.12f * 0.5f, -75.0f);
    for (int stage = 1; stage < numStages; ++stage)
    {
        d.up[stage] = design (0.05f, -90.0f);
        d.down[stage] = design (0.05f, -90.0f);
    }

    // Each stage delays by half its two filters' orders at its input rate.
    double uncompensated = 0.0;
    double rate = 1.0;
    for (int stage = 0; stage < numStages; ++stage)
    {
        rate *= 2.0;
        uncompensated += static_cast<double> (d.up[stage].order() + d.down[stage].order()) * 0.5 / rate;
    }

    // The remainder up to the next whole sample, kept at 0.618 or more where
    // a first-order allpass delays evenly across the band.
    d.fractionalDelay = 1.0 - (uncompensated - std::floor (uncompensated));
    if (d.fractionalDelay == 1.0)
        d.fractionalDelay = 0.0;
    else if (d.fractionalDelay < 0.618)
        d.fractionalDelay += 1.0;
    d.latency = static_cast<int> (uncompensated + d.fractionalDelay);
    return d;
}

} // namespace kestrum
