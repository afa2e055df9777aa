#include "ReferenceSaturator.h"

#include <cmath>

namespace kestrum::oracle
{
namespace
{
    // The stage's fixed values, the same for every stage.
    constexpr double driveTarget = 0.277, driveSmoothing = 0.8;
    constexpr double outputScale = 4.0, kneeA = 1.4, kneeB = 0.3;
    constexpr double transientAmount = 0.05;
} // namespace

void restartFadeIn (SaturatorState& stage, double sampleRate)
{
    stage.fadeLength = static_cast<int32_t> (0.1 * sampleRate); // truncated
    stage.fadePosition = 0;
    stage.fadeActive = true;
}

double saturate (SaturatorState& stage, double x)
{
    stage.drive = driveSmoothing * stage.drive + (1.0 - driveSmoothing) * driveTarget;

    // The envelope follows the rise of the magnitude: positive on attacks,
    // which take some weight off the numerator and ease the compression.
    const double magnitude = std::fabs (x);
    const double oldEnvelope = stage.envelope;
    const double newEnvelope = (0.5 * magnitude + oldEnvelope - 0.5 * stage.previousMagnitude) * 0.5;
    const double weight = transientAmount / (transientAmount + 1.0);
    const double numerator = (magnitude - weight * (newEnvelope - oldEnvelope)) * outputScale;
    const double denominator = (magnitude - newEnvelope) * kneeA * kneeB + 1.0;
    const double shaped = std::copysign (numerator / denominator, x);
    stage.envelope = newEnvelope;
    stage.previousMagnitude = magnitude;

    double u = shaped * stage.drive;
    if (stage.fadeActive)
    {
        // The position before the step: the first sample is multiplied by 0.
        u *= static_cast<double> (stage.fadePosition) / static_cast<double> (stage.fadeLength);
        stage.fadePosition += 1;
        if (stage.fadePosition >= stage.fadeLength)
            stage.fadeActive = false;
    }
    return u;
}

} // namespace kestrum::oracle
