/*
 * Declares a biquad filter with one section per channel, whose public settings reach the sound
 * only through updateCoefficients().
 */
#pragma once

#include "BiquadSection.h"

#include <vector>

namespace kestrum
{

// The matched second-order high-pass (pole Q 0.77), without saturation.
class HighPassFilter
{
public:
    void prepare (double rate, int numChannels);
    void updateCoefficients() noexcept;
    void process (const double* input, double* output, int numSamples, int channel) noexcept;

    bool hasFiniteState (int channel) const noexcept;
    void clearSignalState (int channel) noexcept;

    BiquadCoefficients design() const noexcept;

    // design() divides by this, so it must be positive before the coefficients are updated.
    double sampleRate = 44100.0;
    double cutoff = 10.0;
    double q = 0.77;
    std::vector<BiquadSection> sections;
};

} // namespace kestrum
