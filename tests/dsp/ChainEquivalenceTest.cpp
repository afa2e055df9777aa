// The shipped chain (its own oversampler, two channels per register, on
// every instruction set this machine has) against the oracle: the chain
// written out plainly, scalar and direct form, around the framework's
// oversampler, sharing no code with the shipped filters.
// Sample for sample within 1e-9, for settings that reach every band and the
// ends of every range, on signals that stress the recursions.

#include "dsp/ProcessingChain.h"
#include "tests/oracle/ReferenceChain.h"

#include "tests/dsp/SimdPaths.h"

#include <gtest/gtest.h>

namespace kestrum::test
{
namespace
{
    // The name ends up in the test's name through the generator at the bottom, so it must be
    // unique among the cases and hold only letters, digits or underscores, as GoogleTest requires.
    struct Case
    {
        const char* name;
        ChainSettings settings;
    };

    // The braces fill the fields of Band by position, so a reordered struct would silently mix up
    // frequency, gain and Q.
    ChainSettings::Band band (float frequency, float gainDb, float q, bool bypassed = false)
    {
        return { frequency, gainDb, q, bypassed };
    }

    // Settings that are not assigned here keep the defaults of ChainSettings.
    ChainSettings make (std::array<ChainSettings::Band, 3> bells, float highPass, float lowPass, float tilt,
                        bool toneBypassed = false, bool gainStage = false)
    {
        ChainSettings s;
        s.bells = bells;
        s.highPassCutoff = highPass;
        s.lowPassCutoff = lowPass;
        s.tiltDb = tilt;
        s.toneBypassed = toneBypassed;
        s.gainStageOn = gainStage;
        return s;
    }

    // Each row reads: three bells, high-pass, low-pass, tilt, then tone bypass and gain stage. Two
    // of the bypass rows keep strong settings behind the switch (bells at 12, -9 and 6 dB; tone at
    // 350 Hz, 2000 Hz and -3 dB), so a bypass that leaks changes the output.
    const Case cases[] = {
        { "defaults", make ({ band (85, 0, 3), band (2500, 0, 3), band (15000, 0, 3) }, 10, 22000, 0) },
        { "boostsNarrow", make ({ band (30, 15, 10), band (200, 15, 10), band (22000, 15, 10) }, 10, 22000, 3) },
        { "cutsWide", make ({ band (500, -15, 0.2f), band (10000, -15, 0.2f), band (1000, -15, 0.2f) }, 350, 2000, -3) },
        { "mixedWithGainStage", make ({ band (120, 6, 1), band (3000, -4, 5), band (8000, 9, 0.7f) }, 40, 16000, 1.5f, false, true) },
        { "bellsBypassedToneOn", make ({ band (85, 12, 3, true), band (2500, -9, 3, true), band (15000, 6, 3, true) }, 350, 2000, 3) },
        { "toneBypassed", make ({ band (60, -12, 10), band (900, 15, 0.2f), band (12000, -6, 2) }, 350, 2000, -3, true) },
        { "everythingBypassedGainStage", make ({ band (85, 0, 3, true), band (2500, 0, 3, true), band (15000, 0, 3, true) }, 10, 22000, 0, true, true) },
        { "oneBellOnly", make ({ band (85, 0, 3, true), band (7000, 15, 10), band (15000, 0, 3, true) }, 10, 22000, 0, true) },
    };

    // Block sizes that change from block to block, one past the prepared 512.
    constexpr int blockSizes[] = { 512, 1, 17, 700, 64, 3, 255, 512, 128, 31 };
    constexpr int maximumBlock = 512;
    // The ten block sizes add up to 2223, so 6000 samples take two full rounds and then 1554 more:
    // seven blocks from 512 to 255 and a last one cut from 512 to 2.
    constexpr int length = 6000;

    juce::AudioBuffer<double> signal (const char* kind, int channels, double rate)
    {
        juce::AudioBuffer<double> buffer (channels, length);
        // The fixed seed gives the same noise on every call. Channel 0 takes the first 6000 draws
        // and channel 1 the next 6000, so the two differ.
        juce::Random random (7);
        // As a juce::String, the comparisons below go by content and not by pointer.
        const juce::String k (kind);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const double t = i / rate;
                // Every kind differs between the channels, so channels swapped or mixed within a
                // register show up. Impulses fall at 5, 1002, 1999 and so on in channel 0 and one
                // sample later in channel 1; the squares flip every 37 and every 101 samples.
                double x = 0.0;
                if (k == "noise")
                    x = 0.7 * (2.0 * random.nextDouble() - 1.0);
                else if (k == "edgeSines") // near the host's Nyquist frequency and near the bottom of the ranges
                    x = 0.45 * std::sin (juce::MathConstants<double>::twoPi * (0.45 * rate) * t)
                      + 0.45 * std::sin (juce::MathConstants<double>::twoPi * (ch == 0 ? 31.0 : 351.0) * t);
                else if (k == "impulses")
                    x = (i % 997 == 5 + ch) ? 1.0 : 0.0;
                else // full-scale squares, a different period per channel
                    x = ((i / (ch == 0 ? 37 : 101)) % 2 == 0) ? 1.0 : -1.0;
                buffer.setSample (ch, i, x);
            }
        return buffer;
    }

    // Both chains go through this one function and so get identical block boundaries. It needs
    // only a process() that takes a double buffer and the settings, and works in place.
    template <typename Chain>
    juce::AudioBuffer<double> run (Chain& chain, const juce::AudioBuffer<double>& input, const ChainSettings& settings)
    {
        // A copy, since the same input is played through both chains.
        auto output = input;
        int start = 0;
        for (int b = 0; start < length; ++b)
        {
            const int size = std::min (blockSizes[b % std::size (blockSizes)], length - start);
            // This buffer refers to the samples of output from start on and owns none, so what the
            // chain writes lands directly in the result.
            juce::AudioBuffer<double> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, size);
            chain.process (block, settings);
            start += size;
        }
        return output;
    }
} // namespace

class ChainEquivalence : public testing::TestWithParam<Case> {};

TEST_P (ChainEquivalence, MatchesTheOracleWithinOneNanoth)
{
    const auto& settings = GetParam().settings;
    for (const auto path : availablePaths())
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int channels : { 1, 2 })
                for (const char* kind : { "noise", "edgeSines", "impulses", "squares" })
                {
                    const auto input = signal (kind, channels, rate);

                    // Both chains are new for each combination, so no filter state carries over
                    // from the previous one.
                    oracle::ReferenceChain reference;
                    reference.prepare (rate, maximumBlock, channels, settings.gainStageOn);
                    const auto expected = run (reference, input, settings);

                    ProcessingChain chain;
                    chain.prepare (rate, maximumBlock, channels, settings.gainStageOn);
                    chain.oversampler.useSimdPath (path);
                    // Without this check, a path that was not taken up would leave another one
                    // being tested under its name.
                    ASSERT_EQ (chain.oversampler.simdPath(), path);
                    const auto actual = run (chain, input, settings);

                    double worst = 0.0;
                    int where = 0;
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < length; ++i)
                        {
                            const double difference = std::abs (actual.getSample (ch, i) - expected.getSample (ch, i));
                            if (! (difference <= worst)) // NaN counts as the worst
                            {
                                worst = difference;
                                where = i;
                            }
                        }
                    // EXPECT rather than ASSERT: one failing combination is reported and the
                    // remaining ones still run.
                    EXPECT_LE (worst, 1.0e-9) << nameOf (path) << " at " << rate << " Hz, " << channels << " channel(s), "
                                              << kind << ": worst at sample " << where;
                }
}

INSTANTIATE_TEST_SUITE_P (Settings, ChainEquivalence, testing::ValuesIn (cases),
                          [] (const testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });

} // namespace kestrum::test
