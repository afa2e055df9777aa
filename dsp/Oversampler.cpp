/*
 * Raises the sample rate eightfold in three doubling stages and brings it back down, two channels
 * at a time as interleaved frames. up() fills each pair's rate[0] from the block and works
 * upwards; the caller may change the top-rate frames in place, and down() then works back through
 * the same buffers. prepare() must run first, and down() must get the same number of samples as
 * up(). Between blocks only the filter histories and the allpass memory carry the signal on.
 */
#include "Oversampler.h"

#include <cstring>

namespace kestrum
{
namespace
{
    // Each tap twice, once per lane, so a tap loads as one register, and
    // scaled by `gain`.
    std::vector<double> perLane (const HalfBandTaps& taps, double gain)
    {
        std::vector<double> out;
        for (const double tap : taps.evenTaps)
            out.insert (out.end(), { gain * tap, gain * tap });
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
        // The up-samplers' even taps make up for the zero-stuffing (see
        // HalfBandStep::up).
        upTaps[s] = perLane (design.up[s], 2.0);
        downTaps[s] = perLane (design.down[s], 1.0);
    }

    // The first-order Thiran allpass for a delay d in [0.618, 1.618).
    const double d = design.fractionalDelay;
    // A delay of exactly 1 gives 0, a plain one-sample delay; the ends of the range give about
    // 0.236 and -0.236. With no fractional delay down() skips the allpass.
    allpassAlpha = d > 0.0 ? (1.0 - d) / (1.0 + d) : 0.0;

    maximumBlock = juce::jmax (1, maximumBlockSize);
    // Rounds up, so 3 channels take 2 pairs, and even 0 channels take one.
    pairs.assign (static_cast<size_t> ((juce::jmax (1, numChannels) + 1) / 2), Pair {});
    for (auto& pair : pairs)
    {
        // Each filter keeps the 2 n - 1 input frames before a block that an
        // output's sum reaches back to (n even taps), and each down-sampler's
        // odd phase the n frames its delay reaches back to. The oversampled
        // block has one spare frame after it: the filters there read two
        // frames at a time.
        auto evenHistory = [] (const HalfBandTaps& t) { return 2 * static_cast<int> (t.evenTaps.size()) - 1; };
        auto oddHistory = [] (const HalfBandTaps& t) { return static_cast<int> (t.evenTaps.size()); };
        auto blockFrames = [this] (int s) { return maximumBlock << s; };
        // Counted in frames, and doubled below for the two lanes. It must match what the take()
        // calls and the top-rate block use up, or the pointers would run past the storage.
        int total = blockFrames (stages) + 1;
        for (int s = 0; s < stages; ++s)
            total += evenHistory (design.up[s]) + evenHistory (design.down[s]) + oddHistory (design.down[s]) + 3 * blockFrames (s);
        // The histories and rate pointers set below point into this vector, so it must not be
        // resized afterwards without laying them out again.
        pair.storage.assign (static_cast<size_t> (2 * total), 0.0);

        double* next = pair.storage.data();
        // Places each history directly before its block, so a filter can read back across the
        // block's start without a special case.
        auto take = [&next] (FrameHistory& history, int length, int block) {
            history = { next, length };
            next += 2 * (length + block);
        };
        for (int s = 0; s < stages; ++s)
        {
            take (pair.upInput[s], evenHistory (design.up[s]), blockFrames (s));
            // The block behind this stage's history is also where the stage below writes its
            // output, so nothing is copied between up-sampling stages.
            pair.rate[s] = pair.upInput[s].data + 2 * pair.upInput[s].length;
            take (pair.downEven[s], evenHistory (design.down[s]), blockFrames (s));
            take (pair.downOdd[s], oddHistory (design.down[s]), blockFrames (s));
        }
        pair.rate[stages] = next;
    }
    useSimdPath (chooseSimdPath());
    reset();
}

void Oversampler::keepNewest (FrameHistory& history, int frames) noexcept
{
    // The history and the block may overlap when the block is shorter.
    std::memmove (history.data, history.data + 2 * frames, sizeof (double) * 2 * static_cast<size_t> (history.length));
}

void Oversampler::useSimdPath (SimdPath newPath) noexcept
{
    // An unavailable choice falls back to SSE2, so `path` tells what really runs, which may differ
    // from the request.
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
    // Channel 3, for example, is lane 1 of pair 1; lane 0, channel 2, keeps its state.
    auto& pair = pairs[static_cast<size_t> (channel / 2)];
    const int lane = channel % 2;
    Pair::forEachHistory (pair, [lane] (FrameHistory& history) { clearLane (history.data, history.length, lane); });
    pair.allpassX1.lane[lane] = 0.0;
    pair.allpassY1.lane[lane] = 0.0;
}

double Oversampler::signalLevel() const noexcept
{
    double level = 0.0;
    auto include = [&level] (double x) { level = std::max (level, std::abs (x)); };
    for (const auto& pair : pairs)
    {
        Pair::forEachHistory (pair, [&include] (const FrameHistory& history) {
            for (int i = 0; i < 2 * history.length; ++i)
                include (history.data[i]);
        });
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
    // Both up() and down() clamp to the prepared size, since the buffers hold no more; samples
    // past it are not touched.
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
                // The kernels run both lanes regardless, so a lane without a channel gets silence
                // in place of frames left from an earlier block.
                clearLane (pair.rate[0], numSamples, lane);
            }
        }
        for (int s = 0; s < OversamplerDesign::numStages; ++s)
        {
            // The count is this stage's input frames: 64 samples run as 64, 128 and 256, leaving
            // 512 at the top rate.
            kernels->halfBandUp (pair.upInput[s], tapsOf (upTaps[s]), pair.rate[s + 1], numSamples << s);
            // Only after the kernel has run, since this overwrites the older history it reads.
            keepNewest (pair.upInput[s], numSamples << s);
        }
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
        {
            // Overwrites rate[s], which was the up-sampler's input. That loses nothing, because
            // up() has already moved its newest frames into the history in front.
            kernels->halfBandDown (pair.downEven[s], pair.downOdd[s], tapsOf (downTaps[s]), pair.rate[s + 1], pair.rate[s],
                                   numSamples << s);
            keepNewest (pair.downEven[s], numSamples << s);
            keepNewest (pair.downOdd[s], numSamples << s);
        }
        // Runs at the host rate, after the last stage, and its memory spans blocks.
        if (design.fractionalDelay > 0.0)
            kernels->allpass (pair.allpassX1, pair.allpassY1, allpassAlpha, pair.rate[0], numSamples);

        for (int lane = 0; lane < 2; ++lane)
        {
            const int channel = 2 * p + lane;
            // An odd channel count leaves a spare lane, which has no output to go to.
            if (channel >= numChannels)
                continue;
            double* out = block.getChannelPointer (static_cast<size_t> (channel));
            for (int i = 0; i < numSamples; ++i)
                out[i] = pair.rate[0][2 * i + lane];
        }
    }
}

} // namespace kestrum
