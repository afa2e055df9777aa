#include "ProcessingChain.h"

#include <cmath>

namespace kestrum
{

double ProcessingChain::inputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, -0.75f)); }
double ProcessingChain::outputGainTarget() noexcept { return static_cast<double> (std::pow (10.0f, 0.625f)); }

void ProcessingChain::resetSmoothers() noexcept
{
    inputGainSmoother.reset (static_cast<double> (oversampledRate), static_cast<double> (inputGainRampSeconds));
    outputGainSmoother.reset (static_cast<double> (oversampledRate), static_cast<double> (outputGainRampSeconds));
}

// The audio thread follows the switch itself, whoever changed it (a click,
// automation, a loaded state). On, the input gain falls over its short ramp
// and the output gain rises over its long one; off, both return to unity
// together over the long ramp, so the level moves once, smoothly, and the
// saturators never see a step. A ramp in progress turns round from where it
// stands.
void ProcessingChain::followGainStage (bool on) noexcept
{
    if (on == gainStageApplied)
        return;
    const auto rate = static_cast<double> (oversampledRate);
    auto head = [rate] (auto& smoother, double target, float seconds) {
        if (! smoother.isSmoothing())
            smoother.reset (rate, static_cast<double> (seconds));
        smoother.setTargetValue (target);
    };
    head (inputGainSmoother, on ? inputGainTarget() : 1.0, on ? inputGainRampSeconds : outputGainRampSeconds);
    head (outputGainSmoother, on ? outputGainTarget() : 1.0, outputGainRampSeconds);
    gainStageApplied = on;
}

bool ProcessingChain::gainsInMotion() const noexcept
{
    return inputGainSmoother.isSmoothing() || outputGainSmoother.isSmoothing();
}

} // namespace kestrum
