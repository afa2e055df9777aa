#pragma once

#include <cmath>

namespace kestrum::oracle
{

// A gain that moves to a new target geometrically: a constant factor per
// step, landing exactly on the target after the ramp's length in steps.
class GeometricRamp
{
public:
    explicit GeometricRamp (double initial) noexcept : current (initial), target (initial) {}

    // The ramp length becomes floor (seconds x rate) steps; the gain jumps
    // to its target and any ramp stops.
    void reset (double rate, double seconds) noexcept
    {
        rampSteps = static_cast<int> (std::floor (seconds * rate));
        jumpTo (target);
    }

    void jumpTo (double value) noexcept
    {
        current = target = value;
        stepsLeft = 0;
    }

    void headFor (double newTarget) noexcept
    {
        if (newTarget == target)
            return;
        if (rampSteps <= 0)
        {
            jumpTo (newTarget);
            return;
        }
        target = newTarget;
        stepsLeft = rampSteps;
        factor = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / static_cast<double> (stepsLeft));
    }

    double next() noexcept
    {
        if (stepsLeft <= 0)
            return target;
        --stepsLeft;
        current = stepsLeft > 0 ? current * factor : target;
        return current;
    }

private:
    double current, target;
    double factor = 1.0;
    int rampSteps = 0, stepsLeft = 0;
};

} // namespace kestrum::oracle
