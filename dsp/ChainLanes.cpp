/*
 * Moves the recursive state of two neighbouring channels between the chain's per-channel filter
 * objects and the shared two-lane `lanes`. loadLanes fills both lanes with coefficients, histories
 * and saturator state, and storeLanes writes back just the running state. There is a single
 * `lanes` for the chain, so a pair's results have to be stored before another pair is loaded over
 * them.
 */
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

    // Takes back the histories alone: the coefficients belong to the filter designs, so a change
    // made to them in the lanes ends at the next load.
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

    // The target, smoothing, knee and ramp length stay behind as settings. A further field that
    // changes while samples run must be copied here too, or it falls back to its old value at the
    // next load.
    void copyOut (const SaturatorLanes& from, int lane, Saturator& to) noexcept
    {
        to.drive = from.drive.lane[lane];
        to.envelope = from.envelope.lane[lane];
        to.previousMagnitude = from.previousMagnitude.lane[lane];
        to.rampPosition = from.rampPosition[lane];
        to.rampActive = from.rampActive[lane];
    }
} // namespace

// Where the chain's filters keep each stage's sections and saturators, one
// per channel.
std::vector<BiquadSection>& ProcessingChain::sectionsOf (int stage) noexcept
{
    switch (stage)
    {
        case stages::lowBell: return lowBell.state.sections;
        case stages::midBell: return midBell.state.sections;
        case stages::highBell: return highBell.state.sections;
        case stages::highPass: return highPass.sections;
        case stages::lowPass: return lowPass.state.sections;
        case stages::lowShelf: return tiltEq.lowSections;
        // Takes highShelf and also any index without a case, so a stage added to the list needs
        // its own case or it would share these sections.
        default: return tiltEq.highSections;
    }
}

std::vector<Saturator>& ProcessingChain::saturatorsOf (int stage) noexcept
{
    switch (stage)
    {
        case stages::lowBell: return lowBell.state.saturators;
        case stages::midBell: return midBell.state.saturators;
        case stages::highBell: return highBell.state.saturators;
        // Stages that do not saturate would land here too and get the low-pass's saturators, so
        // callers test stageSaturates first.
        default: return lowPass.state.saturators;
    }
}

// A lane without a channel (the partner of a mono or odd last channel)
// runs identity sections and a fresh saturator on silence.
void ProcessingChain::loadLanes (int pair) noexcept
{
    const BiquadSection identity;
    const Saturator fresh = [] {
        Saturator settled;
        settled.rampActive = false;
        return settled;
    }();
    // Lane 0 goes first, because an empty lane 1 copies the drive lane 0 has just received.
    for (int lane = 0; lane < 2; ++lane)
    {
        // With three prepared channels, pair 1 maps to channels 2 and 3: lane 0 loads channel 2,
        // and lane 1 has no channel.
        const auto channel = static_cast<size_t> (2 * pair + lane);
        const bool exists = channel < static_cast<size_t> (preparedChannels);
        for (int stage = 0; stage < stages::count; ++stage)
        {
            copyIn (lanes.sections[stage], lane, exists ? sectionsOf (stage)[channel] : identity);
            if (! stageSaturates[stage])
                continue;
            copyIn (lanes.saturators[stage], lane, exists ? saturatorsOf (stage)[channel] : fresh);
            // The drive does not depend on the signal: a silent partner
            // takes the channel's, so the pair's drives settle together and
            // the loops for settled saturators can run.
            if (! exists && lane == 1)
                lanes.saturators[stage].drive.lane[1] = lanes.saturators[stage].drive.lane[0];
        }
    }
    // The fades belong to the whole chain, so every pair loads the same ones, and storeLanes does
    // not write them back.
    std::copy (std::begin (switches), std::end (switches), std::begin (lanes.switches));
}

// `pair` must be the one loaded last, otherwise its histories end up in other channels.
void ProcessingChain::storeLanes (int pair) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto channel = static_cast<size_t> (2 * pair + lane);
        // An empty lane has no element in the per-channel vectors, so its results are dropped.
        if (channel >= static_cast<size_t> (preparedChannels))
            continue;
        for (int stage = 0; stage < stages::count; ++stage)
        {
            copyOut (lanes.sections[stage], lane, sectionsOf (stage)[channel]);
            if (stageSaturates[stage])
                copyOut (lanes.saturators[stage], lane, saturatorsOf (stage)[channel]);
        }
    }
}

} // namespace kestrum
