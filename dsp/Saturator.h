#pragma once

#include <cmath>
#include <cstdint>

namespace kestrum
{

// The soft saturation in front of each bell band and the low-pass: a
// level-dependent curve with a transient term, a drive that settles from 1.0
// to 0.277 within a few dozen samples, and a linear fade-in over the first
// tenth of a second after each restart. Settled, small signals see a gain of
// 4 x 0.277 (about 1.11) that falls to about 0.78 at full scale.
class Saturator
{
public:
    // New rate: the fade-in starts again; drive and envelope carry on.
    void restart (double rate) noexcept
    {
        sampleRate = rate;
        rampLength = static_cast<int32_t> (0.1 * rate);
        rampPosition = 0;
        rampActive = rampLength > 0;
    }

    // The curve as the oversampled loops run it, on one channel.
    double processSample (double x) noexcept;

    // Forgets the signal-dependent state (after a non-finite sample).
    void clearSignalState() noexcept
    {
        envelope = 0.0;
        previousMagnitude = 0.0;
    }

    bool hasFiniteState() const noexcept { return std::isfinite (envelope) && std::isfinite (previousMagnitude); }

    double driveTarget = 0.277;
    double driveSmoothing = 0.8;
    double drive = 1.0;
    double outputScale = 4.0;
    double kneeA = 1.4;
    double kneeB = 0.3;
    double envelope = 0.0;
    double previousMagnitude = 0.0;
    double transientAmount = 0.05;
    double sampleRate = 44100.0;
    bool rampActive = true;
    int32_t rampPosition = 0;
    int32_t rampLength = 4410;
};

} // namespace kestrum
