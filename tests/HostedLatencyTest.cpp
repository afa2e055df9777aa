// The latency the built module reports is the delay a host hears, on the
// processed path and on the host's own bypass, at every rate.

#include "TestSupport.h"

#include "tools/host/Render.h"

namespace kestrum::test
{
namespace
{
    constexpr int block = 256;

    // Where the largest sample of the left channel lies, between samples:
    // a parabola through the peak and its neighbours.
    double peakPosition (const juce::AudioBuffer<float>& audio, int from)
    {
        const auto* x = audio.getReadPointer (0);
        int peak = from;
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (std::abs (x[i]) > std::abs (x[peak]))
                peak = i;
        if (peak <= from || peak + 1 >= audio.getNumSamples())
            return peak;
        const double a = x[peak - 1], b = x[peak], c = x[peak + 1];
        const double curvature = a - 2.0 * b + c;
        return curvature == 0.0 ? peak : peak + 0.5 * (a - c) / curvature;
    }

    // Phase of the output against the input sine shifted by `delay`, over
    // whole cycles of [start, start + length).
    double phaseAgainst (const juce::AudioBuffer<float>& out, double cyclesPerSample, double delay, int start, int length)
    {
        const double step = juce::MathConstants<double>::twoPi * cyclesPerSample;
        double inPhase = 0.0, quadrature = 0.0;
        for (int i = start; i < start + length; ++i)
        {
            inPhase += out.getSample (0, i) * std::sin (step * (i - delay));
            quadrature += out.getSample (0, i) * std::cos (step * (i - delay));
        }
        return std::atan2 (quadrature, inPhase);
    }

    class HostedLatency : public testing::TestWithParam<double>
    {
    protected:
        // The processed path with nothing in it that shifts phase: the tone
        // section out, the bells at 0 dB (their saturators stay in).
        std::unique_ptr<juce::AudioPluginInstance> load()
        {
            auto instance = loadBuiltBundle (GetParam(), block);
            if (instance != nullptr)
            {
                EXPECT_TRUE (host::setParameterFromText (*instance, "toneBypass", "on"));
                instance->prepareToPlay (GetParam(), block);
                latency = host::componentLatency (*instance);
            }
            return instance;
        }

        int latency = -1;
        // Well after the saturators' tenth-of-a-second fade-in.
        int start() const { return static_cast<int> (0.15 * GetParam()); }
    };
} // namespace

TEST_P (HostedLatency, ProcessedAndBypassedPathsAreAsLateAsReported)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (latency, 94);

    juce::AudioBuffer<float> impulse (2, start() + 1024);
    impulse.clear();
    impulse.setSample (0, start(), 0.1f);
    impulse.setSample (1, start(), 0.1f);

    auto processed = impulse;
    host::processInBlocks (*instance, processed, block);
    EXPECT_NEAR (peakPosition (processed, start()) - start(), latency, 0.5);

    instance->getParameters().getLast()->setValueNotifyingHost (1.0f); // the host's bypass
    auto bypassed = impulse;
    host::processInBlocks (*instance, bypassed, block);
    EXPECT_NEAR (peakPosition (bypassed, start()) - start(), latency, 0.5);
    EXPECT_EQ (bypassed.getSample (0, start() + latency), 0.1f);
}

// Switching the host's bypass mid-stream shifts nothing in time: once the
// crossfade is over, the sine has the phase it had before the switch.
TEST_P (HostedLatency, ASineKeepsItsPhaseThroughTheBypassSwitch)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // A period of 48 samples at any rate, so the windows hold whole cycles.
    constexpr int cycle = 48;
    constexpr double cyclesPerSample = 1.0 / cycle;
    const int switchAt = start() + 8 * block;
    const int fade = static_cast<int> (std::ceil (0.015 * GetParam())); // the switch's 15 ms crossfade
    juce::AudioBuffer<float> audio (2, switchAt + fade + 8 * block);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, static_cast<float> (0.05 * std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i)));

    juce::AudioBuffer<float> before (audio.getArrayOfWritePointers(), 2, 0, switchAt);
    juce::AudioBuffer<float> after (audio.getArrayOfWritePointers(), 2, switchAt, audio.getNumSamples() - switchAt);
    host::processInBlocks (*instance, before, block);
    instance->getParameters().getLast()->setValueNotifyingHost (1.0f);
    host::processInBlocks (*instance, after, block);

    const int span = 20 * cycle;
    const double phaseBefore = phaseAgainst (audio, cyclesPerSample, latency, switchAt - span, span);
    const double phaseAfter = phaseAgainst (audio, cyclesPerSample, latency, switchAt + fade + latency, span);
    const double halfSample = juce::MathConstants<double>::pi * cyclesPerSample;
    EXPECT_NEAR (phaseBefore, 0.0, halfSample);
    EXPECT_NEAR (phaseAfter, 0.0, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Rates, HostedLatency, testing::Values (44100.0, 48000.0, 96000.0, 192000.0),
                          [] (const auto& info) { return std::to_string (static_cast<int> (info.param)); });

} // namespace kestrum::test
