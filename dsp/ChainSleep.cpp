#include "ProcessingChain.h"

#include <algorithm>

namespace kestrum
{

// Silence that meets a chain with nothing left ringing and nothing in motion
// (switch fades, gain ramps, saturator fade-ins and drives) would come out as
// exact zeros: the piece is left as it is. Whatever the chain still holds
// below the silence floor is cleared on the way in, so waking from sleep is
// waking from exact zeros.
bool ProcessingChain::mayFallAsleep() noexcept
{
    const bool switchFading = std::any_of (std::begin (switches), std::end (switches), [] (const SwitchFade& s) { return s.fading(); });
    if (switchFading || hostSwitch.fading() || gainsInMotion())
        return false;
    if (asleep) // nothing has run since everything was cleared and settled
        return true;

    for (int pair = 0; pair < oversampler.numPairs(); ++pair)
    {
        loadLanes (pair);
        if (! oversampler.loops().settled (lanes) || signalLevel (lanes) > silenceFloor)
            return false;
    }
    if (oversampler.signalLevel() > silenceFloor || bypassDelay.signalLevel() != 0.0)
        return false;

    for (int channel = 0; channel < preparedChannels; ++channel)
        clearSignalState (channel);
    return true;
}

} // namespace kestrum
