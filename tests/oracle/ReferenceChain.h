#pragma once

#include "DirectFormHistory.h"
#include "FrameworkOversampler.h"
#include "GeometricRamp.h"
#include "ReferenceDesigns.h"
#include "ReferenceSaturator.h"
#include "dsp/ChainSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace kestrum::oracle
{

// The chain written out plainly: gain stage in, the framework's eight-times
// oversampler, low, mid and high bell (each behind its saturator),
// high-pass, low-pass (behind its saturator), tilt, back down, gain stage
// out, and the clamp to -0.9 ... +1.0. Scalar, direct form I, double
// precision, one channel at a time. Test and benchmark code only: the
// oracle the shipped chain must match within 1e-9. It runs the processed
// path only (no host bypass), switches a stage in or out at the block
// boundary (a stage switched out is not run, so its state waits for it),
// and has no sleep.
class ReferenceChain
{
public:
    // Builds the oversampler, sizes every stage for the channel count at
    // eight times the host rate (existing channels keep their history),
    // restarts the fade-ins and returns the latency the processor reports:
    // the oversampler's integer delay. With the gain stage
    // already on (a project being opened) both gains start at their
    // targets.
    int prepare (double hostSampleRate, int maximumBlockSize, int numChannels, bool gainStageOn);

    bool isPrepared() const noexcept { return oversampler.isPrepared(); }

    // Blocks of any length; longer than the prepared maximum they run in
    // pieces of that size.
    void process (juce::AudioBuffer<double>& buffer, const ChainSettings& settings) noexcept;
    void process (juce::AudioBuffer<float>& buffer, const ChainSettings& settings) noexcept;

    // Designs every filter for the block's settings (no smoothing: a change
    // takes effect at the next block boundary).
    void designFilters (const ChainSettings& settings) noexcept;

    static constexpr float inputGainRampSeconds = 0.01f;
    static constexpr float outputGainRampSeconds = 0.09f;

    // The gain stage's targets: -15 dB before the filters, +12.5 dB after.
    static double inputGainTarget() noexcept;
    static double outputGainTarget() noexcept;

private:
    struct ChannelState
    {
        std::array<SaturatorState, 3> bellSaturators;
        std::array<DirectFormHistory, 3> bells;
        DirectFormHistory highPass;
        SaturatorState lowPassSaturator;
        DirectFormHistory lowPass, lowShelf, highShelf;
    };

    int beginBlock (int numChannels, int numSamples, const ChainSettings& settings) noexcept;
    void followGainStage (bool on) noexcept;
    void runPiece (juce::dsp::AudioBlock<double> piece, const ChainSettings& settings) noexcept;
    void filterChannel (ChannelState& state, double* samples, int count, const ChainSettings& settings) noexcept;

    FrameworkOversampler oversampler;
    float oversampledRate = 352800.0f;
    std::vector<ChannelState> channels;

    // One set per filter: every channel's section holds the same.
    std::array<SectionCoefficients, 3> bellSets {};
    SectionCoefficients highPassSet, lowPassSet, lowShelfSet, highShelfSet;

    GeometricRamp inputGain { 1.0 }, outputGain { 1.0 };
    bool gainStageApplied = false;

    int maximumBlock = 0;
    juce::AudioBuffer<double> floatScratch;
};

} // namespace kestrum::oracle
