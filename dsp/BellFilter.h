#pragma once

#include "SaturatedSections.h"

namespace kestrum
{

// A peaking band of the matched design, with a saturator before the section.
class BellFilter
{
public:
    void prepare (float rate, int numChannels);
    void updateCoefficients() noexcept;
    void process (const double* input, double* output, int numSamples, int channel) noexcept
    {
        state.process (input, output, numSamples, channel);
    }

    bool hasFiniteState (int channel) const noexcept { return state.hasFiniteState (channel); }
    void clearSignalState (int channel) noexcept { state.clearSignalState (channel); }

    // The designed set for the current fields (also before any prepare).
    BiquadCoefficients design() const noexcept;

    SaturatedSections state;
    double q = 1.0;         // the bandwidth value; the design uses a quarter of it
    double gainDb = 1.0;
    double frequency = 1000.0;
    double sampleRate = 44100.0;
};

} // namespace kestrum
