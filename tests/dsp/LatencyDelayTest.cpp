// The bypass line, block by block: whatever the block lengths (shorter than
// the line, as long, or several times longer), each prepared channel comes
// out exactly the line's length late, feeding without replacing leaves the
// block alone, and a channel past the prepared ones passes untouched.

#include "dsp/LatencyDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrum::test
{

namespace
{
    // Two prepared channels, blocks of three: the third passes untouched.
    template <typename Sample>
    void expectDelayedByTheLength (const std::vector<int>& pattern)
    {
        constexpr int length = 94, total = 1500, blockChannels = 3;
        LatencyDelay line;
        line.prepare (2, length);
        std::vector<Sample> input[blockChannels]; // exact in the line's floats
        for (int i = 0; i < total; ++i)
            for (int ch = 0; ch < blockChannels; ++ch)
                input[ch].push_back (static_cast<Sample> ((ch == 1 ? -1 : 1) * (1 + i + 10000 * ch)));
        std::vector<Sample> output[blockChannels] { input[0], input[1], input[2] };
        std::vector<bool> replaced (static_cast<size_t> (total));
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (pattern[static_cast<size_t> (k) % pattern.size()], total - start);
            Sample* channels[blockChannels];
            for (int ch = 0; ch < blockChannels; ++ch)
                channels[ch] = output[ch].data() + start;
            const bool replace = k % 3 != 2; // every third block is only fed
            line.process (juce::dsp::AudioBlock<Sample> (channels, blockChannels, static_cast<size_t> (n)), replace);
            for (int i = start; i < start + n; ++i)
                replaced[static_cast<size_t> (i)] = replace;
            start += n;
        }
        for (size_t ch = 0; ch < blockChannels; ++ch)
            for (size_t i = 0; i < replaced.size(); ++i)
            {
                const bool delayed = replaced[i] && ch < 2;
                const Sample expected = ! delayed ? input[ch][i] : (i < length ? Sample (0) : input[ch][i - length]);
                ASSERT_EQ (output[ch][i], expected) << "blocks from " << pattern[0] << ", channel " << ch << ", sample " << i;
            }
    }
} // namespace

TEST (LatencyDelay, DelaysByItsLengthWhateverTheBlocks)
{
    const std::vector<std::vector<int>> patterns { { 1 }, { 7, 93 }, { 94 }, { 95 }, { 200, 3 }, { 500 }, { 40, 0, 300, 1 } };
    for (const auto& pattern : patterns)
    {
        expectDelayedByTheLength<float> (pattern);
        expectDelayedByTheLength<double> (pattern);
    }
}

} // namespace kestrum::test
