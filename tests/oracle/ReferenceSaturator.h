#pragma once

#include <cstdint>

namespace kestrum::oracle
{

// One channel's saturation stage in front of a bell or the low-pass: a soft,
// level-dependent curve with a transient term, a drive easing from 1.0 to
// 0.277, and a linear fade-in over the first tenth of a second after each
// restart. The fields start as a new stage starts; its fixed values live
// with the curve.
struct SaturatorState
{
    double drive = 1.0;
    double envelope = 0.0, previousMagnitude = 0.0;

    // The fade-in; a new stage comes with one of 4410 samples already armed.
    bool fadeActive = true;
    int32_t fadePosition = 0, fadeLength = 4410;
};

// The fade-in starts again for the new rate; drive and envelope carry on.
void restartFadeIn (SaturatorState& stage, double sampleRate);

// The value the section is fed for input sample x.
double saturate (SaturatorState& stage, double x);

} // namespace kestrum::oracle
