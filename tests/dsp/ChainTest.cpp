// The processor's audio path: order, bypasses, gain stage, clamp, latency,
// and the host contract's corners.

#include "dsp/TiltFilter.h"
#include "tests/oracle/FrameworkOversampler.h"
#include "tests/AllocationCounter.h"
#include "tests/TestSupport.h"

#include "tools/host/AudioFiles.h"
#include "tools/host/Render.h"

#include <xmmintrin.h>

namespace kestrum::test
{
namespace
{
    juce::AudioBuffer<float> noise (int numSamples, double amplitude = 0.3, juce::int64 seed = 11)
    {
        return host::generateSignal ({ "noise", 0.0, amplitude, seed }, 48000.0, numSamples);
    }

    juce::AudioBuffer<float> constant (int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);
        return buffer;
    }

    void bypassEverything (GainProcessor& processor)
    {
        for (auto* sw : { processor.parameters.lowBellBypass, processor.parameters.midBellBypass,
                          processor.parameters.highBellBypass, processor.parameters.toneBypass })
            *sw = true;
    }

    double rms (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        return buffer.getRMSLevel (0, start, length);
    }

    double maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double worst = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (static_cast<double> (a.getSample (ch, i)) - b.getSample (ch, i)));
        return worst;
    }

    class Chain : public testing::Test
    {
    protected:
        void prepare (double rate = 44100.0, int block = 512)
        {
            sampleRate = rate;
            blockSize = block;
            processor.prepareToPlay (rate, block);
        }
        void run (juce::AudioBuffer<float>& audio) { host::processInBlocks (processor, audio, blockSize); }

        GainProcessor processor;
        double sampleRate = 44100.0;
        int blockSize = 512;
    };
} // namespace

class ChainLatency : public testing::TestWithParam<double> {};

// The oversampler's three FIR stages delay by 94 samples at any host rate,
// and that is what the processor reports.
TEST_P (ChainLatency, IsTheOversamplersDelay)
{
    GainProcessor processor;
    HostNotifications notifications (processor);
    processor.prepareToPlay (GetParam(), 512);
    EXPECT_EQ (processor.chain.oversampler.latency(), 94);
    EXPECT_EQ (processor.getLatencySamples(), 94);
    EXPECT_EQ (processor.chain.oversampledRate, static_cast<float> (8.0 * GetParam()));

    processor.prepareToPlay (GetParam(), 512);
    EXPECT_EQ (processor.getLatencySamples(), 94);
}

INSTANTIATE_TEST_SUITE_P (Rates, ChainLatency, testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

TEST_F (Chain, PrepareSizesEveryStageAtTheOversampledRate)
{
    prepare (44100.0);
    EXPECT_EQ (processor.chain.lowBell.sampleRate, 352800.0);
    EXPECT_EQ (processor.chain.tiltEq.sampleRate, 352800.0);
    EXPECT_EQ (processor.chain.lowPass.state.saturators.size(), 2u);
    EXPECT_EQ (processor.chain.highBell.state.saturators[1].rampLength, 35280);
    EXPECT_EQ (processor.chain.highPass.sections.size(), 2u);
}

// With every band and the tone section out, what is left is the
// oversampler's own round trip, clamped: the framework oversampler's, to
// within rounding (the sums run in another order) and the float output.
TEST_F (Chain, EverythingBypassedIsTheOversamplersPassThrough)
{
    bypassEverything (processor);
    prepare (48000.0, 256);
    auto audio = noise (4096, 0.5);
    const auto input = audio;
    run (audio);

    oracle::FrameworkOversampler reference;
    reference.prepare (2, 256);

    juce::AudioBuffer<double> expected;
    expected.makeCopyOf (input);
    for (int start = 0; start < expected.getNumSamples(); start += 256)
    {
        juce::dsp::AudioBlock<double> block (expected.getArrayOfWritePointers(), 2, static_cast<size_t> (start), 256);
        reference.up (block);
        reference.down (block);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_NEAR (audio.getSample (ch, i), static_cast<float> (juce::jlimit (-0.9, 1.0, expected.getSample (ch, i))), 1.0e-7) << i;

    // The round trip delays by the oversampler's 94 samples.
    auto impulse = host::generateSignal ({ "impulse", 0.0, 0.5, 1 }, 48000.0, 400);
    GainProcessor fresh;
    bypassEverything (fresh);
    fresh.prepareToPlay (48000.0, 400);
    juce::MidiBuffer midi;
    fresh.processBlock (impulse, midi);
    EXPECT_EQ (impulse.findMinMax (0, 0, 400).getEnd(), impulse.getSample (0, 94));
}

TEST_F (Chain, ClampsAsymmetricallyToMinusPointNineAndOne)
{
    bypassEverything (processor);
    prepare (48000.0);
    auto high = constant (4800, 1.5f);
    auto low = constant (4800, -1.5f);
    run (high);
    run (low);
    EXPECT_EQ (high.getSample (0, 4000), 1.0f);
    EXPECT_EQ (low.getSample (1, 4000), -0.9f);
    EXPECT_EQ (high.findMinMax (0, 0, 4800).getEnd(), 1.0f);
    EXPECT_EQ (low.findMinMax (0, 0, 4800).getStart(), -0.9f);
}

// A band switched out keeps running on what reaches it, so switching it
// back fades in from the state it would have had: the low band, first in
// the chain, ends exactly as in a chain that never switched it.
TEST_F (Chain, ABypassedBandKeepsRunningOnItsInput)
{
    GainProcessor neverSwitched;
    for (auto* p : { &processor, &neverSwitched })
        *p->parameters.lowBellGain = 6.0f;
    prepare (48000.0, 128);
    neverSwitched.prepareToPlay (48000.0, 128);

    juce::MidiBuffer midi;
    auto play = [&] (juce::int64 seed) {
        auto a = noise (1024, 0.3, seed);
        auto b = a;
        run (a);
        for (int start = 0; start < 1024; start += 128)
        {
            juce::AudioBuffer<float> piece (b.getArrayOfWritePointers(), 2, start, 128);
            neverSwitched.processBlock (piece, midi);
        }
    };
    play (11);
    *processor.parameters.lowBellBypass = true;
    play (12);

    const auto& switched = processor.chain.lowBell.state;
    const auto& reference = neverSwitched.chain.lowBell.state;
    EXPECT_EQ (switched.sections[0].y1, reference.sections[0].y1);
    EXPECT_EQ (switched.sections[0].x2, reference.sections[0].x2);
    EXPECT_EQ (switched.saturators[0].envelope, reference.saturators[0].envelope);
    EXPECT_EQ (switched.saturators[0].rampPosition, reference.saturators[0].rampPosition);
}

// Switched out, the tone section's settings reach nothing: the output is the
// same whatever the high-pass, low-pass and tilt are set to.
TEST_F (Chain, ToneBypassTakesOutHighPassLowPassAndTiltTogether)
{
    GainProcessor other;
    *processor.parameters.toneBypass = true;
    *other.parameters.toneBypass = true;
    *other.parameters.highPassCutoff = 300.0f;
    *other.parameters.lowPassCutoff = 2000.0f;
    *other.parameters.tiltGain = 3.0f;
    prepare (48000.0, 128);
    other.prepareToPlay (48000.0, 128);

    auto audio = noise (2048);
    auto otherAudio = audio;
    run (audio);
    juce::MidiBuffer midi;
    for (int start = 0; start < 2048; start += 128)
    {
        juce::AudioBuffer<float> piece (otherAudio.getArrayOfWritePointers(), 2, start, 128);
        other.processBlock (piece, midi);
    }
    EXPECT_EQ (maxDifference (audio, otherAudio), 0.0);
    EXPECT_NE (other.chain.highPass.sections[0].y1, 0.0); // still running
}

// A click, automation or a loaded state: the audio thread sees the switch at
// the next block and ramps -15 dB in front of the filters, +12.5 dB after.
TEST_F (Chain, GainStageRampsInWithTheDesignedLengths)
{
    bypassEverything (processor);
    prepare (44100.0, 64);
    auto warmUp = constant (64, 0.0f);
    run (warmUp);

    *processor.parameters.gainStageOn = true;
    auto& chain = processor.chain;
    auto block = constant (3526, 0.0f);
    run (block);
    EXPECT_TRUE (chain.inputGainSmoother.isSmoothing());
    auto one = constant (1, 0.0f);
    run (one);
    EXPECT_FALSE (chain.inputGainSmoother.isSmoothing());
    EXPECT_DOUBLE_EQ (chain.inputGainSmoother.getCurrentValue(), static_cast<double> (std::pow (10.0f, -0.75f)));

    auto rest = constant (31752 - 3527 - 1, 0.0f);
    run (rest);
    EXPECT_TRUE (chain.outputGainSmoother.isSmoothing());
    run (one);
    EXPECT_FALSE (chain.outputGainSmoother.isSmoothing());
    EXPECT_DOUBLE_EQ (chain.outputGainSmoother.getCurrentValue(), static_cast<double> (std::pow (10.0f, 0.625f)));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (chain.inputGainSmoother.getCurrentValue()), -15.0, 1.0e-5);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (chain.outputGainSmoother.getCurrentValue()), 12.5, 1.0e-5);

    // Settled, the stage nets -2.5 dB through the bypassed chain.
    auto tone = host::generateSignal ({ "sine", 1000.0, 0.1, 1 }, 44100.0, 8820);
    run (tone);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (tone, 4410, 4410) / (0.1 / std::sqrt (2.0))), -2.5, 0.01);

    // Off, both gains return to unity together over the output gain's ramp
    // (31752 samples here): the level moves from -2.5 dB to 0 dB in one
    // smooth rise, linear in decibels.
    *processor.parameters.gainStageOn = false;
    auto after = host::generateSignal ({ "sine", 1000.0, 0.1, 1 }, 44100.0, 44100);
    run (after);
    const double expectedRise[] { -2.5, -1.25, 0.0 }; // at 0, 15876 and 31752 samples
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (after, k * 15876, 441) / (0.1 / std::sqrt (2.0))), expectedRise[k], 0.05) << k;
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (after, 33000, 8820) / (0.1 / std::sqrt (2.0))), 0.0, 0.01);
    EXPECT_FALSE (chain.inputGainSmoother.isSmoothing() || chain.outputGainSmoother.isSmoothing());
}

// A project saved with the stage on opens with the stage on: no ramp.
TEST_F (Chain, GainStageOnAtPrepareStartsAtItsTargets)
{
    *processor.parameters.gainStageOn = true;
    prepare (44100.0);
    EXPECT_FALSE (processor.chain.inputGainSmoother.isSmoothing());
    EXPECT_FALSE (processor.chain.outputGainSmoother.isSmoothing());
    EXPECT_DOUBLE_EQ (processor.chain.inputGainSmoother.getCurrentValue(), static_cast<double> (std::pow (10.0f, -0.75f)));
    EXPECT_DOUBLE_EQ (processor.chain.outputGainSmoother.getCurrentValue(), static_cast<double> (std::pow (10.0f, 0.625f)));
}

TEST_F (Chain, ABlockBeforeThePrepareAndAnEmptyBlockPassUnchanged)
{
    auto audio = noise (300);
    const auto input = audio;
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    EXPECT_EQ (maxDifference (audio, input), 0.0);

    prepare (48000.0, 64);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.chain.lowBell.state.saturators[0].rampPosition, 0);
}

// A host that sends more than it announced gets the same sound as one that
// keeps to its word.
TEST_F (Chain, ABlockLongerThanPreparedIsProcessedInPieces)
{
    *processor.parameters.midBellGain = 9.0f;
    prepare (48000.0, 100);
    auto oversized = noise (1000);
    juce::MidiBuffer midi;
    processor.processBlock (oversized, midi);

    GainProcessor reference;
    *reference.parameters.midBellGain = 9.0f;
    reference.prepareToPlay (48000.0, 100);
    auto pieces = noise (1000);
    host::processInBlocks (reference, pieces, 100);
    EXPECT_EQ (maxDifference (oversized, pieces), 0.0);
}

// The chain runs double-precision buffers too (the tests compare through
// them); both sound the same.
TEST_F (Chain, FloatAndDoubleBuffersSoundTheSame)
{
    *processor.parameters.highBellGain = -6.0f;
    *processor.parameters.tiltGain = 2.0f;
    prepare (48000.0, 256);
    auto audio = noise (2048);
    juce::AudioBuffer<double> wide;
    wide.makeCopyOf (audio);
    run (audio);

    GainProcessor twin;
    *twin.parameters.highBellGain = -6.0f;
    *twin.parameters.tiltGain = 2.0f;
    twin.prepareToPlay (48000.0, 256);
    for (int start = 0; start < 2048; start += 256)
    {
        juce::AudioBuffer<double> block (wide.getArrayOfWritePointers(), 2, start, 256);
        twin.chain.process (block, twin.currentSettings());
    }
    juce::AudioBuffer<float> narrowed;
    narrowed.makeCopyOf (wide);
    // Only the float path flushes values below the float range to zero.
    EXPECT_LT (maxDifference (audio, narrowed), 1.0e-37);
}

// The filters are designed again only when a value changes, and always after
// a prepare (which leaves every section the identity, at a new rate too):
// re-preparing at another rate with the same settings sounds like a new
// instance there.
TEST_F (Chain, ARePrepareAtAnotherRateDesignsTheFiltersAgain)
{
    *processor.parameters.lowBellGain = 9.0f;
    *processor.parameters.tiltGain = -2.0f;
    prepare (44100.0, 256);
    auto warmUp = constant (2048, 0.0f);
    run (warmUp);
    prepare (96000.0, 256);
    auto audio = noise (4096);
    run (audio);

    GainProcessor fresh;
    *fresh.parameters.lowBellGain = 9.0f;
    *fresh.parameters.tiltGain = -2.0f;
    fresh.prepareToPlay (96000.0, 256);
    auto expected = noise (4096);
    host::processInBlocks (fresh, expected, 256);
    // Only the saturators' drives, settled in the first instance, differ
    // at the start; they meet within a few hundred oversampled samples.
    double worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 3072; i < 4096; ++i)
            worst = std::max (worst, std::abs (static_cast<double> (audio.getSample (ch, i)) - expected.getSample (ch, i)));
    EXPECT_LT (worst, 1.0e-6);
}

// Flush-to-zero holds inside the block only; the host's mode comes back.
TEST_F (Chain, LeavesTheHostThreadsFloatingPointModeAsItWas)
{
    prepare (48000.0, 64);
    const auto before = _mm_getcsr();
    _mm_setcsr (before & ~0x8040u); // flush-to-zero and denormals-are-zero off
    auto audio = noise (64);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    EXPECT_EQ (_mm_getcsr() & 0x8040u, 0u);
    _mm_setcsr (before);
}

// One NaN or infinity must not silence the plug-in for good.
TEST_F (Chain, RecoversFromANonFiniteInputSample)
{
    prepare (48000.0, 64);
    auto audio = noise (4800);
    audio.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 101, std::numeric_limits<float>::infinity());
    run (audio);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 1000; i < 4800; ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << ch << " " << i;
    EXPECT_GT (rms (audio, 2000, 2800), 0.05);
}

// Recovery resets only the channel that went bad: its partner plays on as if
// nothing had happened, sample for sample.
TEST_F (Chain, ABadSampleLeavesTheOtherChannelAlone)
{
    prepare (48000.0, 64);
    const auto clean = noise (4800);
    auto spoilt = clean;
    spoilt.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    auto reference = clean;
    run (spoilt);
    GainProcessor twin;
    twin.prepareToPlay (48000.0, 64);
    host::processInBlocks (twin, reference, 64);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (spoilt.getSample (1, i), reference.getSample (1, i)) << i;
    EXPECT_NE (spoilt.getSample (0, 200), reference.getSample (0, 200));
}

TEST_F (Chain, FiniteInputHoweverLoudGivesFiniteOutput)
{
    *processor.parameters.lowBellGain = 15.0f;
    *processor.parameters.highBellGain = 15.0f;
    *processor.parameters.gainStageOn = true;
    prepare (48000.0, 64);
    for (const float level : { 10.0f, 1.0e20f, std::numeric_limits<float>::max() })
    {
        auto audio = noise (960, 1.0);
        audio.applyGain (level);
        audio.setSample (0, 10, level);
        audio.setSample (0, 11, 0.0f);
        run (audio);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << level << " " << i;
    }
}

// A host may send any normalised value, NaN included; the sound stays
// defined (a NaN setting leaves its section transparent).
TEST_F (Chain, AnyValueAHostSendsKeepsTheOutputFinite)
{
    prepare (48000.0, 128);
    for (const float sent : { std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f, 0.0f, 1.0f })
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValue (sent);
        auto audio = noise (512);
        run (audio);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << sent << " " << i;
    }
}

class UnusualRate : public testing::TestWithParam<double> {};

// Whatever rate a host announces, finite input gives finite output.
TEST_P (UnusualRate, KeepsTheOutputFinite)
{
    GainProcessor processor;
    *processor.parameters.highBellGain = 12.0f;
    *processor.parameters.tiltGain = 3.0f;
    processor.prepareToPlay (GetParam(), 256);
    auto audio = noise (2048);
    host::processInBlocks (processor, audio, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << GetParam() << " " << i;
}

// Rates that are no rate at all (a host in trouble, or one that never set
// one) run as 44.1 kHz, and absurdly high ones at the highest the chain
// takes: defined, and finite.
INSTANTIATE_TEST_SUITE_P (Rates, UnusualRate, testing::Values (100.0, 200.0, 1000.0, 4000.0, 8000.0, 22050.0, 192000.0, 384000.0, 768000.0,
                                                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                                             -std::numeric_limits<double>::infinity(), 0.0, -48000.0, 0.5, 1.0e300));

// Any maximum block a host announces is prepared as pieces of a bounded
// size: a maximum of INT_MAX neither throws nor reserves gigabytes.
TEST (UnusualMaximum, IsPreparedAsPiecesOfBoundedSize)
{
    for (const int maximum : { std::numeric_limits<int>::max(), 1 << 28, 0, -1, std::numeric_limits<int>::min() })
    {
        GainProcessor processor;
        processor.prepareToPlay (48000.0, maximum);
        auto audio = noise (20000);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << maximum << " " << i;
    }
}

// At such low rates some designs have poles outside the unit circle (at a
// 100 Hz host rate the tilt's inverted low shelf at 650 Hz lies past the
// oversampled band); those sections pass the signal unchanged, like a
// design that is not finite.
TEST (UnusualRate, AnUnstableDesignIsTheIdentity)
{
    TiltFilter tilt;
    tilt.prepare (800.0, 1);
    tilt.setTilt (0.0);
    const auto designed = tilt.designLowShelf();
    ASSERT_TRUE (designed.isFinite());
    ASSERT_FALSE (designed.isStable());
    const auto& section = tilt.lowSections[0];
    EXPECT_EQ (section.b0, 1.0);
    EXPECT_EQ (section.b1, 0.0);
    EXPECT_EQ (section.a1, 0.0);
    EXPECT_EQ (section.a2, 0.0);
    EXPECT_TRUE (tilt.designHighShelf().isStable()); // the other keeps its design
    EXPECT_NE (tilt.highSections[0].a1, 0.0);
}

// A bad input sample is silence from the start: nothing of it reaches the
// host, processed or through the host's bypass, even in the same block.
TEST_F (Chain, ANonFiniteInputSampleNeverReachesTheHost)
{
    prepare (48000.0, 512);
    for (const bool hostBypass : { false, true })
    {
        auto audio = noise (1024);
        audio.setSample (0, 600, std::numeric_limits<float>::quiet_NaN());
        audio.setSample (1, 700, -std::numeric_limits<float>::infinity());
        juce::MidiBuffer midi;
        if (hostBypass)
            processor.processBlockBypassed (audio, midi);
        else
            processor.processBlock (audio, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << hostBypass << " " << ch << " " << i;
    }
    // The dry signal still comes through around the bad samples.
    auto audio = noise (1024);
    audio.setSample (0, 600, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;
    processor.processBlockBypassed (audio, midi);
    EXPECT_GT (rms (audio, 800, 200), 0.05);
    EXPECT_EQ (audio.getSample (0, 694), 0.0f); // the NaN, 94 samples late, as silence
}

// The host's bypass keeps time: the dry signal arrives exactly as late as
// the processed one.
TEST_F (Chain, HostBypassDelaysByTheReportedLatency)
{
    prepare (48000.0, 128);
    auto impulse = host::generateSignal ({ "impulse", 0.0, 0.5, 1 }, 48000.0, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < 512; start += 128)
    {
        juce::AudioBuffer<float> block (impulse.getArrayOfWritePointers(), 2, start, 128);
        processor.processBlockBypassed (block, midi);
    }
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ (impulse.getSample (1, i), i == processor.getLatencySamples() ? 0.5f : 0.0f) << i;
}

TEST_F (Chain, SwitchingHostBypassOnPlaysTheDrySignalWithoutAGap)
{
    prepare (48000.0, 64);
    auto processed = noise (640);
    run (processed);

    constexpr int length = 64 * 30;
    auto dry = noise (length, 0.3, 99);
    const auto input = dry;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> head (dry.getArrayOfWritePointers(), 2, 0, 64);
    processor.processBlock (head, midi);
    for (int start = 64; start < length; start += 64)
    {
        juce::AudioBuffer<float> block (dry.getArrayOfWritePointers(), 2, start, 64);
        processor.processBlockBypassed (block, midi);
    }
    // Once the crossfade is over (15 ms: 720 samples at 48 kHz), the dry
    // input exactly, delayed by the latency.
    const int fadeEnd = 64 + 720;
    for (int i = fadeEnd; i < length; ++i)
        ASSERT_EQ (dry.getSample (0, i), input.getSample (0, i - processor.getLatencySamples())) << i;
}

// A switch crossfades over 15 ms along a smoothstep (flat at both ends):
// measured from the output, with DC at the input, which the processed path
// (its high-pass) removes and the host's bypass passes. The processed
// path's share s of the output, from 1 to 0, is (out - dry) / (processed -
// dry); a smoothstep falls through 3/4, 1/2 and 1/4 at 0.326, 0.5 and 0.674
// of the fade (a straight line at 0.25, 0.5 and 0.75).
TEST_F (Chain, TheHostBypassCrossfadesOverFifteenMillisecondsAlongASmoothstep)
{
    prepare (48000.0, 64);
    constexpr float dc = 0.25f;
    const auto block = [this] (bool bypassed) {
        juce::AudioBuffer<float> audio (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), dc, 64);
        juce::MidiBuffer midi;
        if (bypassed)
            processor.processBlockBypassed (audio, midi);
        else
            processor.processBlock (audio, midi);
        return std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + 64);
    };
    // Long enough for the high-pass to have taken the DC out.
    std::vector<float> processed;
    for (int b = 0; b < 48000 * 3 / 64; ++b)
        processed = block (false);
    const double steady = processed.back();
    ASSERT_GT (std::abs (steady - dc), 0.5 * dc) << "the processed path keeps the DC";

    std::vector<double> share;
    for (int b = 0; b < 30; ++b)
        for (const auto sample : block (true))
            share.push_back ((sample - dc) / (steady - dc));
    const auto crossing = [&share] (double level) {
        for (size_t i = 1; i < share.size(); ++i)
            if (share[i] <= level)
                return static_cast<double> (i - 1) + (share[i - 1] - level) / (share[i - 1] - share[i]);
        return -1.0;
    };
    ASSERT_NEAR (share.front(), 1.0, 1.0e-3) << "the fade did not start with the bypass";
    const double half = crossing (0.5);
    const double length = 2.0 * half; // from the first sample of the bypassed block
    EXPECT_NEAR (length, 720.0, 2.0) << "samples";
    EXPECT_NEAR (crossing (0.75) / length, 0.326, 0.01);
    EXPECT_NEAR (crossing (0.25) / length, 0.674, 0.01);
    EXPECT_NEAR (share[static_cast<size_t> (length) + 2], 0.0, 1.0e-6) << "the fade did not end";
    // Flat ends: the first and the last sample move the share by almost nothing.
    EXPECT_LT (1.0 - share[1], 1.0e-4);
}

class NoAllocation : public testing::TestWithParam<int> {};

// The audio thread never allocates, whatever the block size.
TEST_P (NoAllocation, InProcessBlock)
{
    if (! CountAllocations::available())
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    GainProcessor processor;
    *processor.parameters.lowBellGain = 3.0f;
    processor.prepareToPlay (44100.0, 512);
    auto audio = noise (GetParam());
    juce::AudioBuffer<double> wide;
    wide.makeCopyOf (audio);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> silence (2, GetParam());
    silence.clear();

    const CountAllocations allocations;
    processor.processBlock (audio, midi);
    *processor.parameters.gainStageOn = true;
    processor.chain.process (wide, processor.currentSettings());
    processor.processBlockBypassed (audio, midi); // the host's bypass fading in
    *processor.parameters.lowBellBypass = true;   // a band fading out
    processor.processBlock (audio, midi);
    for (int i = 0; i < 400000 / GetParam() + 2; ++i) // silence, into sleep
        processor.processBlock (silence, midi);
    *processor.parameters.lowBellBypass = false;  // woken by a fade
    processor.processBlock (silence, midi);
    processor.processBlock (audio, midi);
    EXPECT_EQ (allocations.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, NoAllocation, testing::Values (1, 17, 512, 2000));

// The counter itself must see both kinds: operator new, and the framework's
// buffers, which take their memory from malloc.
TEST (AllocationCounter, SeesAllocations)
{
    if (! CountAllocations::seesCAllocations() || ! CountAllocations::available())
        GTEST_SKIP() << "the sanitizer's allocator is not counted";
    std::size_t counted = 0;
    {
        const CountAllocations allocations;
        juce::AudioBuffer<float> buffer (2, 100);
        buffer.setSample (1, 99, 1.0f);
        std::vector<float> values (100, 1.0f);
        counted = allocations.count();
        EXPECT_EQ (buffer.getSample (1, 99) + values[99], 2.0f);
    }
    EXPECT_GE (counted, 2u);
}

} // namespace kestrum::test
