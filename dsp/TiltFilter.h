#pragma once

#include "BiquadSection.h"

#include <vector>

namespace kestrum
{

// The tone control: a low shelf and a high shelf from the cookbook formulas,
// each stored inverted (numerator and denominator exchanged), so a positive
// tilt cuts the lows and lifts the highs. The mapping from tilt to shelf
// gains is deliberately asymmetric: the shelf raised before inversion gets
// 12 times (1 - c), the lowered one 8 times.
class TiltFilter
{
public:
    TiltFilter() { updateCoefficients(); }

    void prepare (double rate, int numChannels);
    void setTilt (double tilt) noexcept;
    void updateCoefficients() noexcept;
    void process (const double* input, double* output, int numSamples, int channel) noexcept;

    bool hasFiniteState (int channel) const noexcept;
    void clearSignalState (int channel) noexcept;

    // The inverted shelf sets for the current fields.
    BiquadCoefficients designLowShelf() const noexcept;
    BiquadCoefficients designHighShelf() const noexcept;

    double lowShelfGainDb = 0.0;
    double highShelfGainDb = 0.0;
    double q = 0.71;
    double tiltDb = 0.0;
    double sampleRate = 44100.0;
    float lowShelfFrequency = 650.0f;
    float highShelfFrequency = 844.0f;
    std::vector<BiquadSection> lowSections;
    std::vector<BiquadSection> highSections;
};

} // namespace kestrum
