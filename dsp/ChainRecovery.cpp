#include "ProcessingChain.h"

namespace kestrum
{

bool ProcessingChain::hasFiniteFilterState (int channel) const noexcept
{
    return lowBell.hasFiniteState (channel) && midBell.hasFiniteState (channel) && highBell.hasFiniteState (channel)
        && highPass.hasFiniteState (channel) && lowPass.hasFiniteState (channel) && tiltEq.hasFiniteState (channel);
}

// One NaN or infinite sample would otherwise live in the recursive state for
// ever (the filters, and the oversampler's histories and allpass) and
// silence the channel until the host prepares again. Forgetting the
// channel's signal state lets it recover as soon as its input is finite
// again; the other channels carry on undisturbed.
void ProcessingChain::clearSignalState (int channel) noexcept
{
    oversampler.resetChannel (channel);
    lowBell.clearSignalState (channel);
    midBell.clearSignalState (channel);
    highBell.clearSignalState (channel);
    highPass.clearSignalState (channel);
    lowPass.clearSignalState (channel);
    tiltEq.clearSignalState (channel);
}

} // namespace kestrum
