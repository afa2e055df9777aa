#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace kestrum
{

// The host's bypass must keep time with the processed path: a delay line of
// exactly the reported latency. It hears the input of every block, bypassed
// or not, so switching bypass mid-song plays the dry signal from the right
// moment instead of stale samples. The host offers single precision only, so
// the line holds floats.
class LatencyDelay
{
public:
    void prepare (int numChannels, int delaySamples)
    {
        length = juce::jmax (0, delaySamples);
        lines.assign (static_cast<size_t> (juce::jmax (0, numChannels)), std::vector<float> (static_cast<size_t> (length), 0.0f));
        position = 0;
    }

    // Feeds a block into the line; with `replaceWithDelayed` the block
    // becomes the input of the prepared delay ago. Channels past the
    // prepared count pass untouched.
    template <typename Sample>
    void process (const juce::dsp::AudioBlock<Sample>& block, bool replaceWithDelayed) noexcept
    {
        const auto count = juce::jmin (static_cast<int> (block.getNumChannels()), static_cast<int> (lines.size()));
        const auto numSamples = static_cast<int> (block.getNumSamples());
        if (length == 0 || count == 0 || numSamples <= 0)
            return;

        for (int ch = 0; ch < count; ++ch)
        {
            auto* line = lines[static_cast<size_t> (ch)].data();
            auto* data = block.getChannelPointer (static_cast<size_t> (ch));
            // In runs up to the line's end, so the inner loop has no wrap
            // to test and runs on vectors.
            for (int done = 0, p = position; done < numSamples; p = 0)
            {
                const int run = juce::jmin (numSamples - done, length - p);
                for (int i = 0; i < run; ++i)
                {
                    const float delayed = line[p + i];
                    line[p + i] = static_cast<float> (data[done + i]);
                    if (replaceWithDelayed)
                        data[done + i] = static_cast<Sample> (delayed);
                }
                done += run;
            }
        }
        position = static_cast<int> ((static_cast<int64_t> (position) + numSamples) % length);
    }

    // The largest magnitude still in the line.
    double signalLevel() const noexcept
    {
        float level = 0.0f;
        for (const auto& line : lines)
            for (const float x : line)
                level = std::max (level, std::abs (x));
        return static_cast<double> (level);
    }

private:
    std::vector<std::vector<float>> lines;
    int length = 0;
    int position = 0;
};

} // namespace kestrum
