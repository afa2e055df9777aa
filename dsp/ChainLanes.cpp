#include "ProcessingChain.h"

namespace kestrum
{
namespace
{
    void copyIn (SectionLanes& to, int lane, const BiquadSection& from) noexcept
    {
        to.b0.lane[lane] = from.b0;
        to.b1.lane[lane] = from.b1;
        to.b2.lane[lane] = from.b2;
        to.a1.lane[lane] = from.a1;
        to.a2.lane[lane] = from.a2;
        to.x1.lane[lane] = from.x1;
        to.x2.lane[lane] = from.x2;
        to.y1.lane[lane] = from.y1;
        to.y2.lane[lane] = from.y2;
    }

    void copyOut (const SectionLanes& from, int lane, BiquadSection& to) noexcept
    {
        to.x1 = from.x1.lane[lane];
        to.x2 = from.x2.lane[lane];
        to.y1 = from.y1.lane[lane];
        to.y2 = from.y2.lane[lane];
    }

    void copyIn (SaturatorLanes& to, int lane, const Saturator& from) noexcept
    {
        to.drive.lane[lane] = from.drive;
        to.driveTarget.lane[lane] = from.driveTarget;
        to.driveSmoothing.lane[lane] = from.driveSmoothing;
        to.outputScale.lane[lane] = from.outputScale;
        to.kneeA.lane[lane] = from.kneeA;
        to.kneeB.lane[lane] = from.kneeB;
        to.transientAmount.lane[lane] = from.transientAmount;
        to.envelope.lane[lane] = from.envelope;
        to.previousMagnitude.lane[lane] = from.previousMagnitude;
        to.rampPosition[lane] = from.rampPosition;
        to.rampLength[lane] = from.rampLength;
        to.rampActive[lane] = from.rampActive;
    }

    void copyOut (const SaturatorLanes& from, int lane, Saturator& to) noexcept
    {
        to.drive = from.drive.lane[lane];
        to.envelope = from.envelope.lane[lane];
        to.previousMagnitude = from.previousMagnitude.lane[lane];
        to.rampPosition = from.rampPosition[lane];
        to.rampActive = from.rampActive[lane];
    }
} // namespace

// A lane without a channel (the partner of a mono or odd last channel)
// runs identity sections and a fresh saturator on silence.
void ProcessingChain::loadLanes (int pair) noexcept
{
    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    const BiquadSection identity;
    const Saturator fresh = [] {
        Saturator settled;
        settled.rampActive = false;
        return settled;
    }();
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto channel = static_cast<size_t> (2 * pair + lane);
        const bool exists = channel < static_cast<size_t> (preparedChannels);
        for (int b = 0; b < 3; ++b)
        {
            copyIn (lanes.bells[b], lane, exists ? bells[b]->state.sections[channel] : identity);
            copyIn (lanes.bellSaturators[b], lane, exists ? bells[b]->state.saturators[channel] : fresh);
        }
        copyIn (lanes.highPass, lane, exists ? highPass.sections[channel] : identity);
        copyIn (lanes.lowPass, lane, exists ? lowPass.state.sections[channel] : identity);
        copyIn (lanes.lowPassSaturator, lane, exists ? lowPass.state.saturators[channel] : fresh);
        copyIn (lanes.lowShelf, lane, exists ? tiltEq.lowSections[channel] : identity);
        copyIn (lanes.highShelf, lane, exists ? tiltEq.highSections[channel] : identity);
        if (! exists && lane == 1)
        {
            // The drive does not depend on the signal: the silent partner
            // takes the channel's, so the pair's drives settle together and
            // the loops for settled saturators can run.
            for (auto* saturator : { &lanes.bellSaturators[0], &lanes.bellSaturators[1], &lanes.bellSaturators[2], &lanes.lowPassSaturator })
                saturator->drive.lane[1] = saturator->drive.lane[0];
        }
    }
    std::copy (std::begin (switches), std::end (switches), std::begin (lanes.switches));
}

void ProcessingChain::storeLanes (int pair) noexcept
{
    BellFilter* bells[] = { &lowBell, &midBell, &highBell };
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto channel = static_cast<size_t> (2 * pair + lane);
        if (channel >= static_cast<size_t> (preparedChannels))
            continue;
        for (int b = 0; b < 3; ++b)
        {
            copyOut (lanes.bells[b], lane, bells[b]->state.sections[channel]);
            copyOut (lanes.bellSaturators[b], lane, bells[b]->state.saturators[channel]);
        }
        copyOut (lanes.highPass, lane, highPass.sections[channel]);
        copyOut (lanes.lowPass, lane, lowPass.state.sections[channel]);
        copyOut (lanes.lowPassSaturator, lane, lowPass.state.saturators[channel]);
        copyOut (lanes.lowShelf, lane, tiltEq.lowSections[channel]);
        copyOut (lanes.highShelf, lane, tiltEq.highSections[channel]);
    }
}

} // namespace kestrum
