// The chain's oversampler against the framework's, configured as the chain
// used it: the same up-sampled frames and the same round trip, to within
// rounding, for one, two and three channels on every instruction set here.

#include "dsp/Oversampler.h"
#include "tests/oracle/FrameworkOversampler.h"

#include "tests/dsp/SimdPaths.h"

#include <gtest/gtest.h>

namespace kestrum::test
{
namespace
{
    constexpr int block = 256;

    juce::AudioBuffer<double> noise (int channels, int length, juce::int64 seed = 3)
    {
        juce::AudioBuffer<double> buffer (channels, length);
        juce::Random random (seed);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, 2.0 * random.nextDouble() - 1.0);
        return buffer;
    }
} // namespace

TEST (Oversampler, HasTheFrameworksLatency)
{
    Oversampler ours;
    ours.prepare (2, block);
    oracle::FrameworkOversampler framework;
    framework.prepare (2, block);
    EXPECT_EQ (ours.latency(), framework.latency());
    EXPECT_EQ (ours.latency(), 94);
}

// What a run given KESTRUM_SIMD tests is that set: an instance, in this
// process or in the module, takes it when it is prepared; without it, the
// widest set the CPU and the system can run (they are listed narrowest first).
TEST (Oversampler, PreparesOnTheInstructionSetARunNames)
{
    Oversampler oversampler;
    oversampler.prepare (2, 64);
    if (const char* named = std::getenv ("KESTRUM_SIMD"))
    {
        EXPECT_STREQ (nameOf (oversampler.simdPath()), named);
    }
    else
    {
        auto widest = SimdPath::sse2;
        for (const auto path : allSimdPaths)
            if (isAvailable (path))
                widest = path;
        EXPECT_EQ (oversampler.simdPath(), widest);
    }
}

// The loops are compiled for these two tap counts only.
TEST (Oversampler, EveryHalfBandHasThirtyOrTwentyEvenTaps)
{
    const auto design = OversamplerDesign::make();
    for (int s = 0; s < OversamplerDesign::numStages; ++s)
        for (const auto* taps : { &design.up[static_cast<size_t> (s)], &design.down[static_cast<size_t> (s)] })
            EXPECT_TRUE (taps->evenTaps.size() == 30 || taps->evenTaps.size() == 20) << "stage " << s << ": " << taps->evenTaps.size();
}

TEST (Oversampler, UpAndDownMatchTheFrameworks)
{
    for (const auto path : availablePaths())
        for (const int channels : { 1, 2, 3 })
        {
            Oversampler ours;
            ours.prepare (channels, block);
            ours.useSimdPath (path);
            oracle::FrameworkOversampler framework;
            framework.prepare (channels, block);

            auto input = noise (channels, 8 * block);
            auto expected = input;
            double worstUp = 0.0, worstDown = 0.0;
            for (int start = 0; start < input.getNumSamples(); start += block)
            {
                juce::dsp::AudioBlock<double> mine (input.getArrayOfWritePointers(), static_cast<size_t> (channels),
                                                    static_cast<size_t> (start), block);
                juce::dsp::AudioBlock<double> theirs (expected.getArrayOfWritePointers(), static_cast<size_t> (channels),
                                                      static_cast<size_t> (start), block);
                ours.up (mine);
                const auto up = framework.up (theirs);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 8 * block; ++i)
                        worstUp = std::max (worstUp, std::abs (ours.oversampledFrames (ch / 2)[2 * i + ch % 2]
                                                               - up.getSample (ch, i)));
                ours.down (mine);
                framework.down (theirs);
            }
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    worstDown = std::max (worstDown, std::abs (input.getSample (ch, i) - expected.getSample (ch, i)));
            EXPECT_LT (worstUp, 1.0e-13) << nameOf (path) << ", " << channels << " channel(s)";
            EXPECT_LT (worstDown, 1.0e-13) << nameOf (path) << ", " << channels << " channel(s)";
        }
}

// Each filter keeps the frames it still needs in front of the next block;
// blocks shorter than that history (a single sample at the host rate is
// one frame against 59), or of any uneven length, must give exactly what
// one long block gives, on every instruction set.
TEST (Oversampler, AnyBlockLengthsGiveExactlyWhatOneBlockGives)
{
    constexpr int total = 256;
    const std::vector<std::vector<int>> lengthPatterns { { 1 }, { 3 }, { 7, 1, 58, 2 }, { 59, 60, 61 }, { 37 }, { 255, 1 } };
    for (const auto path : availablePaths())
    {
        auto run = [path] (const std::vector<int>& lengths) {
            Oversampler oversampler;
            oversampler.prepare (2, total);
            oversampler.useSimdPath (path);
            auto audio = noise (2, total);
            for (int start = 0, k = 0; start < total; ++k)
            {
                const int length = std::min (lengths[static_cast<size_t> (k) % lengths.size()], total - start);
                juce::dsp::AudioBlock<double> piece (audio.getArrayOfWritePointers(), 2, static_cast<size_t> (start),
                                                     static_cast<size_t> (length));
                oversampler.up (piece);
                oversampler.down (piece);
                start += length;
            }
            return audio;
        };
        const auto whole = run ({ total });
        for (const auto& lengths : lengthPatterns)
        {
            const auto pieces = run (lengths);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < total; ++i)
                    ASSERT_EQ (pieces.getSample (ch, i), whole.getSample (ch, i))
                        << nameOf (path) << ", blocks from " << lengths[0] << ", channel " << ch << ", sample " << i;
        }
    }
}

// Recovery from a bad sample resets one channel; its partner in the same
// register must carry on exactly as if nothing had happened.
TEST (Oversampler, ResettingAChannelLeavesItsPartnerAlone)
{
    Oversampler undisturbed, reset;
    undisturbed.prepare (2, block);
    reset.prepare (2, block);
    auto a = noise (2, 4 * block);
    auto b = a;
    for (int start = 0; start < a.getNumSamples(); start += block)
    {
        if (start == 2 * block)
            reset.resetChannel (0);
        juce::dsp::AudioBlock<double> blockA (a.getArrayOfWritePointers(), 2, static_cast<size_t> (start), block);
        juce::dsp::AudioBlock<double> blockB (b.getArrayOfWritePointers(), 2, static_cast<size_t> (start), block);
        undisturbed.up (blockA);
        undisturbed.down (blockA);
        reset.up (blockB);
        reset.down (blockB);
    }
    bool channelZeroChanged = false;
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
        channelZeroChanged = channelZeroChanged || a.getSample (0, i) != b.getSample (0, i);
    }
    EXPECT_TRUE (channelZeroChanged);
}

} // namespace kestrum::test
