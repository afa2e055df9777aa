#pragma once

#include "HalfBandDesign.h"
#include "PairKernels.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace kestrum
{

// The chain's eight-times oversampler: three polyphase half-band FIR stages
// with the framework oversampler's equiripple designs at maximum quality,
// and a first-order allpass after the last down-sampler that rounds the
// delay to whole host samples. Channels run in interleaved pairs, each with
// its own history, so one channel can be reset without touching the other.
// The chain, its tests and the benchmark all build it here, so there is one
// configuration.
class Oversampler
{
public:
    static constexpr int factor = 8;

    // Allocates: never on the audio thread. Chooses the instruction set
    // (see chooseSimdPath).
    void prepare (int numChannels, int maximumBlockSize);
    bool isPrepared() const noexcept { return ! pairs.empty(); }

    void reset() noexcept;
    void resetChannel (int channel) noexcept;

    // The largest magnitude held in any history: 0 once silence has passed
    // all the way through.
    double signalLevel() const noexcept;

    // In host samples; the same at every rate.
    int latency() const noexcept { return design.latency; }

    SimdPath simdPath() const noexcept { return path; }
    void useSimdPath (SimdPath newPath) noexcept;
    const PairKernels& loops() const noexcept { return *kernels; }

    int numPairs() const noexcept { return static_cast<int> (pairs.size()); }

    // Up-samples the block's channels (at most the prepared count and the
    // prepared block size); pair p's 8 x numSamples frames are then at
    // oversampledFrames (p), valid until the next call.
    void up (const juce::dsp::AudioBlock<const double>& block) noexcept;
    double* oversampledFrames (int pair) noexcept { return pairs[static_cast<size_t> (pair)].rate[OversamplerDesign::numStages]; }

    // Down-samples every pair's frames back into the block given to up().
    void down (const juce::dsp::AudioBlock<double>& block) noexcept;

private:
    struct Pair
    {
        std::vector<double> storage;
        // The up-samplers read rate[s], which is upInput[s]'s block.
        FrameHistory upInput[OversamplerDesign::numStages];
        FrameHistory downEven[OversamplerDesign::numStages];
        FrameHistory downOdd[OversamplerDesign::numStages];
        double* rate[OversamplerDesign::numStages + 1] {}; // host, 2x, 4x, 8x frames
        LanePair allpassX1, allpassY1;

        // Pair or const Pair.
        template <class Self, class Visit>
        static void forEachHistory (Self& pair, Visit&& visit)
        {
            for (int s = 0; s < OversamplerDesign::numStages; ++s)
                for (auto* history : { &pair.upInput[s], &pair.downEven[s], &pair.downOdd[s] })
                    visit (*history);
        }
    };

    static PairTaps tapsOf (const std::vector<double>& perLane) noexcept
    {
        return { perLane.data(), static_cast<int> (perLane.size() / 2) };
    }

    // After a block of `frames`, the newest frames move to the front.
    static void keepNewest (FrameHistory& history, int frames) noexcept;

    OversamplerDesign design;
    std::vector<double> upTaps[OversamplerDesign::numStages], downTaps[OversamplerDesign::numStages];
    double allpassAlpha = 0.0;
    std::vector<Pair> pairs;
    int maximumBlock = 0;
    SimdPath path = SimdPath::sse2;
    const PairKernels* kernels = &pairKernels (SimdPath::sse2);
};

} // namespace kestrum
