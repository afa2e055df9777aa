/*
 * Runs each sample of a channel through that channel's saturator and then its section, so the
 * section filters the already shaped signal. prepare() must come first: process() indexes both
 * vectors directly, while the two state calls accept a channel beyond them.
 */
#pragma once

#include "BiquadSection.h"
#include "Saturator.h"

#include <vector>

namespace kestrum
{

// Per-channel state of the filters that saturate before their section (the
// bells and the low-pass): a saturator and a section for each channel.
struct SaturatedSections
{
    std::vector<BiquadSection> sections;
    std::vector<Saturator> saturators;

    void prepare (double rate, int numChannels)
    {
        prepareSections (sections, numChannels);
        // One saturator per section, so a single index serves both. Saturators that survive the
        // resize keep their drive and envelope; restart() only begins their fade-in again.
        saturators.resize (sections.size());
        for (auto& saturator : saturators)
            saturator.restart (rate);
    }

    void process (const double* input, double* output, int numSamples, int channel) noexcept
    {
        if (numSamples < 1)
            return;
        auto& section = sections[static_cast<size_t> (channel)];
        auto& saturator = saturators[static_cast<size_t> (channel)];
        for (int i = 0; i < numSamples; ++i)
            output[i] = section.processSample (saturator.processSample (input[i]));
    }

    bool hasFiniteState (int channel) const noexcept
    {
        const auto i = static_cast<size_t> (channel);
        // A channel without state counts as finite, so there is nothing to clear.
        return i >= sections.size() || (sections[i].hasFiniteHistory() && saturators[i].hasFiniteState());
    }

    void clearSignalState (int channel) noexcept
    {
        const auto i = static_cast<size_t> (channel);
        if (i < sections.size())
        {
            sections[i].clearHistory();
            saturators[i].clearSignalState();
        }
    }
};

} // namespace kestrum
