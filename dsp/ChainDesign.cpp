#include "ProcessingChain.h"

namespace kestrum
{
namespace
{
    // Every value a filter design reads (a NaN never equals itself, so a
    // NaN setting is designed again each block, as it would be anyway).
    bool sameFilterValues (const ChainSettings& a, const ChainSettings& b) noexcept
    {
        for (size_t i = 0; i < a.bells.size(); ++i)
            if (a.bells[i].frequency != b.bells[i].frequency || a.bells[i].gainDb != b.bells[i].gainDb
                || a.bells[i].bandwidth != b.bells[i].bandwidth)
                return false;
        return a.highPassCutoff == b.highPassCutoff && a.lowPassCutoff == b.lowPassCutoff && a.tiltDb == b.tiltDb;
    }
} // namespace

void ProcessingChain::designFilters (const ChainSettings& settings) noexcept
{
    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    for (size_t i = 0; i < settings.bells.size(); ++i)
    {
        const auto& band = settings.bells[i];
        bells[i]->frequency = static_cast<double> (band.frequency);
        bells[i]->q = band.bandwidth <= 0.0f ? 0.0001 : static_cast<double> (band.bandwidth);
        bells[i]->gainDb = static_cast<double> (band.gainDb);
        bells[i]->updateCoefficients();
    }

    highPass.cutoff = static_cast<double> (settings.highPassCutoff);
    highPass.updateCoefficients();
    lowPass.cutoff = settings.lowPassCutoff;
    lowPass.updateCoefficients();
    tiltEq.setTilt (static_cast<double> (settings.tiltDb));
}

// The designs depend on nothing else, so the same values give the same
// coefficients: most blocks keep the ones they have.
void ProcessingChain::designIfChanged (const ChainSettings& settings) noexcept
{
    if (designed && sameFilterValues (settings, designedFor))
        return;
    designFilters (settings);
    designedFor = settings;
    designed = true;
}

} // namespace kestrum
