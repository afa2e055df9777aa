// Silence after the chain has rung out costs nothing, and waking changes
// nothing: a processor that sleeps plays exactly what one that never sleeps
// plays, through switches, ramps and fade-ins that happen around the sleep.

#include "tests/TestSupport.h"

#include <functional>

namespace kestrum::test
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct Segment
    {
        double seconds;
        bool silent;
        std::function<void (ParameterSet&)> change = {}; // made before the segment
        int onlyChannel = -1; // the one channel that carries the signal; -1: all
    };

    struct SleepCase
    {
        const char* name;
        std::vector<Segment> segments;
        bool sleeps;          // at some point
        int channels = 2;
        int prepared = 512;   // the block size the host announces
        int blockSize = 512;  // ... and the one it sends; 0: random, 1 to 300
        bool hostBypassesSilence = false; // the silent segments through the host's bypass
    };

    void on (juce::AudioParameterBool* p, bool value) { *p = value; }

    const SleepCase sleepCases[] = {
        { "SignalSilenceSignal", { { 1.0, false }, { 10.00625, true }, { 0.5, false } }, true },
        { "MonoInBlocksLongerThanPrepared", { { 1.0, false }, { 10.0, true }, { 0.5, false } }, true, 1, 100, 512 },
        { "ThreeChannelsInRandomBlocks", { { 1.0, false }, { 10.0, true }, { 0.5, false } }, true, 3, 300, 0 },
        { "OneSampleBlocks", { { 0.2, false }, { 2.0, true }, { 0.05, false } }, true, 2, 1, 1 },
        { "GainStageSwitchedOnWhileAsleep",
          { { 1.0, false }, { 10.0, true }, { 0.2, true, [] (ParameterSet& p) { on (p.gainStageOn, true); } }, { 1.0, false } }, true },
        { "GainStageSwitchedOffJustBeforeSilence",
          { { 1.0, false, [] (ParameterSet& p) { on (p.gainStageOn, true); } },
            { 0.1, false, [] (ParameterSet& p) { on (p.gainStageOn, false); } }, { 10.0, true }, { 0.5, false } }, true },
        { "BandSwitchedWhileAsleep",
          { { 1.0, false }, { 10.0, true }, { 0.005, true, [] (ParameterSet& p) { on (p.lowBellBypass, true); } }, { 0.5, false } }, true },
        { "SilenceBeforeTheFadeInsEnd", { { 0.05, true }, { 0.5, false } }, false },
        { "HostBypassedSilence", { { 1.0, false }, { 10.0, true }, { 0.5, false } }, true, 2, 512, 512, true },
        { "WokenByTheRightChannelAlone", { { 1.0, false }, { 10.0, true }, { 0.5, false, {}, 1 } }, true },
        { "WokenByTheThirdChannelAlone", { { 1.0, false }, { 10.0, true }, { 0.5, false, {}, 2 } }, true, 3, 512, 512 },
        { "RingingBellStaysAwakeAsLongAsItRings",
          { { 1.0, false, [] (ParameterSet& p) {
                 *p.lowBellFrequency = 30.0f;
                 *p.lowBellBandwidth = 10.0f;
                 *p.lowBellGain = 15.0f;
             } },
            { 0.5, true }, { 0.5, false } }, false },
    };

    class Sleep : public testing::TestWithParam<SleepCase>
    {
    };
} // namespace

TEST_P (Sleep, PlaysExactlyWhatANeverSleepingChainPlays)
{
    const auto& c = GetParam();
    GainProcessor sleeper, awake;
    awake.chain.sleepsOnSilence = false;
    const auto layout = juce::AudioChannelSet::canonicalChannelSet (c.channels);
    for (auto* p : { &sleeper, &awake })
    {
        ASSERT_TRUE (p->setBusesLayout ({ { layout }, { layout } }));
        *p->parameters.lowBellGain = 4.0f;
        *p->parameters.midBellGain = -3.0f;
        *p->parameters.tiltGain = 1.0f;
        p->prepareToPlay (rate, c.prepared);
    }

    juce::Random random (7);
    bool slept = false;
    double worst = 0.0;
    for (const auto& segment : GetParam().segments)
    {
        for (auto* p : { &sleeper, &awake })
            if (segment.change)
                segment.change (const_cast<ParameterSet&> (p->parameters));
        const auto length = static_cast<int> (std::lround (segment.seconds * rate));
        for (int start = 0, n = 0; start < length; start += n)
        {
            n = std::min (c.blockSize > 0 ? c.blockSize : 1 + random.nextInt (300), length - start);
            juce::AudioBuffer<double> a (c.channels, n), b (c.channels, n);
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < c.channels; ++ch)
                    a.setSample (ch, i, segment.silent || (segment.onlyChannel >= 0 && segment.onlyChannel != ch)
                                            ? 0.0 : 0.4 * (2.0 * random.nextDouble() - 1.0));
            b.makeCopyOf (a);
            // The chain in double precision with the processor's settings
            // for each block, so the comparison is not limited by float
            // output.
            const bool bypassNow = c.hostBypassesSilence && segment.silent;
            sleeper.chain.process (a, sleeper.currentSettings(), bypassNow);
            awake.chain.process (b, awake.currentSettings(), bypassNow);
            slept = slept || sleeper.chain.isAsleep();
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        }
    }
    // Waking starts from exact zeros where the awake chain still holds
    // what lies under the silence floor: far below anything audible, and
    // far below what sleeping any earlier would leave.
    EXPECT_LE (worst, 1.0e-15);
    RecordProperty ("worstDifference", juce::String (worst, 3, true).toStdString());
    EXPECT_EQ (slept, GetParam().sleeps);
}

INSTANTIATE_TEST_SUITE_P (Table, Sleep, testing::ValuesIn (sleepCases), [] (const auto& info) { return std::string (info.param.name); });

// Silence straight after signal: with the default settings the chain has
// rung out and sleeps within a few seconds.
TEST (SleepOnSilence, StartsWithinAFewSecondsOfTheSignalEnding)
{
    GainProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    auto signal = juce::AudioBuffer<float> (2, blockSize);
    juce::Random random (3);
    for (int b = 0; b < 100; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                signal.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        processor.processBlock (signal, midi);
    }
    int silentBlocks = 0;
    while (! processor.chain.isAsleep() && silentBlocks < 10 * 94)
    {
        signal.clear();
        processor.processBlock (signal, midi);
        ++silentBlocks;
    }
    const double seconds = silentBlocks * blockSize / rate;
    EXPECT_LT (seconds, 3.0);
    RecordProperty ("secondsToSleep", std::to_string (seconds));
}

} // namespace kestrum::test
