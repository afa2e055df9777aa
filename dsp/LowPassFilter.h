#pragma once

#include "SaturatedSections.h"

namespace kestrum
{

// The matched second-order low-pass (pole Q 0.77), with a saturator before
// the section. The cutoff stays single precision, as the parameter gives it:
// the design doubles it in single precision before widening.
class LowPassFilter
{
public:
    void prepare (double rate, int numChannels);
    void updateCoefficients() noexcept;
    void process (const double* input, double* output, int numSamples, int channel) noexcept
    {
        state.process (input, output, numSamples, channel);
    }

    bool hasFiniteState (int channel) const noexcept { return state.hasFiniteState (channel); }
    void clearSignalState (int channel) noexcept { state.clearSignalState (channel); }

    BiquadCoefficients design() const noexcept;

    float cutoff = 22000.0f;
    double sampleRate = 44100.0;
    double q = 0.77;
    SaturatedSections state;
};

} // namespace kestrum
