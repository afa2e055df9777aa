/*
 * Shapes one sample with a curve rebuilt from the stored envelope and magnitude, then applies
 * drive and fade-in.
 */
#include "Saturator.h"

#include "SaturatorCurve.h"

namespace kestrum
{

double Saturator::processSample (double x) noexcept
{
    // With the defaults, the first step gives 0.8 * 1.0 + 0.2 * 0.277 = 0.8554.
    drive = driveSmoothing * drive + (1.0 - driveSmoothing) * driveTarget;

    SaturatorCurve<double> curve (transientAmount, outputScale, kneeA, kneeB, envelope, previousMagnitude);
    double u = curve.shape (x) * drive;
    envelope = curve.envelope();
    previousMagnitude = curve.previousMagnitude();

    if (rampActive)
    {
        u *= static_cast<double> (rampPosition) / static_cast<double> (rampLength);
        if (++rampPosition >= rampLength)
            rampActive = false;
    }
    return u;
}

} // namespace kestrum
