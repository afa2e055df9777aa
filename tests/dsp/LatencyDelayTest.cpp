// The bypass line, block by block: whatever the block lengths (shorter than
// the line, as long, or several times longer), each channel comes out
// exactly the line's length late, and feeding without replacing leaves the
// block alone.

#include "dsp/LatencyDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrum::test
{

TEST (LatencyDelay, DelaysByItsLengthWhateverTheBlocks)
{
    constexpr int length = 94, total = 1500;
    const std::vector<std::vector<int>> patterns { { 1 }, { 7, 93 }, { 94 }, { 95 }, { 200, 3 }, { 500 }, { 40, 0, 300, 1 } };
    for (const auto& pattern : patterns)
    {
        LatencyDelay line;
        line.prepare (2, length);
        std::vector<double> left, right; // exact in the line's floats
        for (int i = 0; i < total; ++i)
        {
            left.push_back (1.0 + i);
            right.push_back (-1.0 - i);
        }
        std::vector<double> outLeft = left, outRight = right;
        std::vector<bool> replaced (static_cast<size_t> (total));
        for (int start = 0, k = 0; start < total; ++k)
        {
            const int n = std::min (pattern[static_cast<size_t> (k) % pattern.size()], total - start);
            double* channels[] { outLeft.data() + start, outRight.data() + start };
            const bool replace = k % 3 != 2; // every third block is only fed
            line.process (juce::dsp::AudioBlock<double> (channels, 2, static_cast<size_t> (n)), replace);
            for (int i = start; i < start + n; ++i)
                replaced[static_cast<size_t> (i)] = replace;
            start += n;
        }
        for (size_t i = 0; i < replaced.size(); ++i)
        {
            const bool early = i < static_cast<size_t> (length);
            const double expectedLeft = ! replaced[i] ? left[i] : (early ? 0.0 : left[i - static_cast<size_t> (length)]);
            const double expectedRight = ! replaced[i] ? right[i] : (early ? 0.0 : right[i - static_cast<size_t> (length)]);
            ASSERT_EQ (outLeft[i], expectedLeft) << "blocks from " << pattern[0] << ", sample " << i;
            ASSERT_EQ (outRight[i], expectedRight) << "blocks from " << pattern[0] << ", sample " << i;
        }
    }
}

} // namespace kestrum::test
