#include "Oversampler.h"

namespace kestrum
{
namespace
{
    // Each tap twice, once per lane, so a tap loads as one register.
    std::vector<double> doubled (const HalfBandTaps& taps)
    {
        std::vector<double> out;
        for (const double tap : taps.evenTaps)
            out.insert (out.end(), { tap, tap });
        return out;
    }

    void clearLane (double* frames, int count, int lane) noexcept
    {
        for (int i = 0; i < count; ++i)
            frames[2 * i + lane] = 0.0;
    }
} // namespace

void Oversampler::prepare (int numChannels, int maximumBlockSize)
{
    constexpr int stages = OversamplerDesign::numStages;
    design = OversamplerDesign::make();
    for (int s = 0; s < stages; ++s)
    {
        upTaps[s] = doubled (design.up[s]);
        downTaps[s] = doubled (design.down[s]);
    }

    // The first-order Thiran allpass for a delay d in [0.618, 1.618).
    const double d = design.fractionalDelay;
    allpassAlpha = d > 0.0 ? (1.0 - d) / (1.0 + d) : 0.0;

    maximumBlock = juce::jmax (1, maximumBlockSize);
    pairs.assign (static_cast<size_t> ((juce::jmax (1, numChannels) + 1) / 2), Pair {});
    for (auto& pair : pairs)
    {
        // History lengths in frames: 2 (n + 1) for each filter and n + 2
        // for the down-samplers' odd phase, plus three so that four frames
        // can be pushed while the oldest output's history is still whole
        // (the loops that compute four outputs at once need it); all stored
        // twice over.
        auto filterLength = [] (const HalfBandTaps& t) { return 2 * static_cast<int> (t.evenTaps.size()) + 3; };
        auto oddLength = [] (const HalfBandTaps& t) { return static_cast<int> (t.evenTaps.size()) + 4; };
        int total = 0;
        for (int s = 0; s < stages; ++s)
            total += 2 * (filterLength (design.up[s]) + filterLength (design.down[s]) + oddLength (design.down[s]));
        // One spare frame after each rate's buffer: the filters read two
        // frames at a time.
        for (int s = 0; s <= stages; ++s)
            total += (maximumBlock << s) + 1;
        pair.storage.assign (static_cast<size_t> (2 * total), 0.0);

        double* next = pair.storage.data();
        auto take = [&next] (FrameRing& ring, int length) {
            ring = { next, length, 0 };
            next += 4 * length;
        };
        for (int s = 0; s < stages; ++s)
        {
            take (pair.upHistory[s], filterLength (design.up[s]));
            take (pair.downHistory[s], filterLength (design.down[s]));
            take (pair.downOdd[s], oddLength (design.down[s]));
        }
        for (int s = 0; s <= stages; ++s)
        {
            pair.rate[s] = next;
            next += 2 * ((maximumBlock << s) + 1);
        }
    }
    useSimdPath (chooseSimdPath());
    reset();
}

void Oversampler::useSimdPath (SimdPath newPath) noexcept
{
    path = isAvailable (newPath) ? newPath : SimdPath::sse2;
    kernels = &pairKernels (path);
}

void Oversampler::reset() noexcept
{
    for (int channel = 0; channel < 2 * numPairs(); ++channel)
        resetChannel (channel);
}

void Oversampler::resetChannel (int channel) noexcept
{
    if (channel < 0 || channel >= 2 * numPairs())
        return;
    auto& pair = pairs[static_cast<size_t> (channel / 2)];
    const int lane = channel % 2;
    for (int s = 0; s < OversamplerDesign::numStages; ++s)
    {
        for (auto* ring : { &pair.upHistory[s], &pair.downHistory[s], &pair.downOdd[s] })
            ring->clear (lane); // the positions are the partner's too
    }
    pair.allpassX1.lane[lane] = 0.0;
    pair.allpassY1.lane[lane] = 0.0;
}

double Oversampler::signalLevel() const noexcept
{
    double level = 0.0;
    auto include = [&level] (double x) { level = std::max (level, std::abs (x)); };
    for (const auto& pair : pairs)
    {
        for (int s = 0; s < OversamplerDesign::numStages; ++s)
            for (const auto* ring : { &pair.upHistory[s], &pair.downHistory[s], &pair.downOdd[s] })
                for (int i = 0; i < 4 * ring->length; ++i)
                    include (ring->data[i]);
        for (int lane = 0; lane < 2; ++lane)
        {
            include (pair.allpassX1.lane[lane]);
            include (pair.allpassY1.lane[lane]);
        }
    }
    return level;
}

void Oversampler::up (const juce::dsp::AudioBlock<const double>& block) noexcept
{
    const int numSamples = juce::jmin (static_cast<int> (block.getNumSamples()), maximumBlock);
    const int numChannels = static_cast<int> (block.getNumChannels());
    for (int p = 0; p < numPairs(); ++p)
    {
        auto& pair = pairs[static_cast<size_t> (p)];
        for (int lane = 0; lane < 2; ++lane)
        {
            const int channel = 2 * p + lane;
            if (channel < numChannels)
            {
                const double* in = block.getChannelPointer (static_cast<size_t> (channel));
                for (int i = 0; i < numSamples; ++i)
                    pair.rate[0][2 * i + lane] = in[i];
            }
            else
            {
                clearLane (pair.rate[0], numSamples, lane);
            }
        }
        for (int s = 0; s < OversamplerDesign::numStages; ++s)
            kernels->halfBandUp (pair.upHistory[s], tapsOf (upTaps[s]), pair.rate[s], pair.rate[s + 1], numSamples << s);
    }
}

void Oversampler::down (const juce::dsp::AudioBlock<double>& block) noexcept
{
    const int numSamples = juce::jmin (static_cast<int> (block.getNumSamples()), maximumBlock);
    const int numChannels = static_cast<int> (block.getNumChannels());
    for (int p = 0; p < numPairs(); ++p)
    {
        auto& pair = pairs[static_cast<size_t> (p)];
        for (int s = OversamplerDesign::numStages - 1; s >= 0; --s)
            kernels->halfBandDown (pair.downHistory[s], pair.downOdd[s], tapsOf (downTaps[s]), pair.rate[s + 1], pair.rate[s],
                                   numSamples << s);
        if (design.fractionalDelay > 0.0)
            kernels->allpass (pair.allpassX1, pair.allpassY1, allpassAlpha, pair.rate[0], numSamples);

        for (int lane = 0; lane < 2; ++lane)
        {
            const int channel = 2 * p + lane;
            if (channel >= numChannels)
                continue;
            double* out = block.getChannelPointer (static_cast<size_t> (channel));
            for (int i = 0; i < numSamples; ++i)
                out[i] = pair.rate[0][2 * i + lane];
        }
    }
}

} // namespace kestrum
